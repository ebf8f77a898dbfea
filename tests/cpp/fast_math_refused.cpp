// Compiled by ctest with -ffast-math: the headers must refuse the build.
#include "float128.hpp"

int main() { return 0; }
