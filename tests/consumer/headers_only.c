/* Header-only use of the lower layer, linked against dubla::headers alone:
   dubla_exp calls round and dubla_sqrt calls sqrt, so the target must bring
   the C maths library.  The argument comes from the command line so that
   nothing is folded at compile time.  Prints the high part of sqrt(e^x). */
#include <stdio.h>
#include <stdlib.h>

#include "dubla_math.h"

int main(int argc, char **argv) {
    double x = argc > 1 ? atof(argv[1]) : 2.0;
    double hi, lo;
    dubla_extract(dubla_sqrt(dubla_exp(dubla_from_double(x))), &hi, &lo);
    printf("%.17g\n", hi);
    return 0;
}
