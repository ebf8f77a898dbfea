// Compiled by ctest with flags the headers must refuse (-ffast-math; FMA
// instructions without -DDUBLA_FP_CONTRACT_OFF).
#include "float128.hpp"

int main() { return 0; }
