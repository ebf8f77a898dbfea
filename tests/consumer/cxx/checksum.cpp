// The checksum program compiled as C++ (it goes through quadd::float128).
#include "../checksum.c"
