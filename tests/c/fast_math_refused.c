/* Compiled by ctest with -ffast-math: the header must refuse the build. */
#include "dubla.h"

int main(void) { return 0; }
