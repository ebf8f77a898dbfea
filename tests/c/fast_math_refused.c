/* Compiled by ctest with flags the headers must refuse (-ffast-math; FMA
   instructions without -DDUBLA_FP_CONTRACT_OFF; x87 arithmetic), and with
   GCC's AVX512-FP16 evaluation method, which they must accept. */
#include "dubla.h"

int main(void) { return 0; }
