/*
 * dubla_io.c - the one translation unit that defines the six exported C
 * entry points of dubla_io.h (text in both directions, the 16-byte form).
 * Compiled into libdubla and into the Python module.
 */
#define DUBLA_IO_IMPLEMENTATION
#include "dubla_io.h"
