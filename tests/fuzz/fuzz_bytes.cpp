// fuzz_bytes.cpp - the 16-byte form on arbitrary bytes: loading and storing
// again gives the same 16 bytes, and the loaded pair has exactly those bits
// (NaN payloads, zero signs and non-normalised pairs included).
#include "dubla_io.h"
#include "fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 16) return 0;
    // Exact-size copies: any access outside the 16 bytes is reported.
    uint8_t *in = static_cast<uint8_t *>(std::malloc(16));
    uint8_t *out = static_cast<uint8_t *>(std::malloc(16));
    if (in == nullptr || out == nullptr) dubla_fuzz::fail("out of memory");
    std::memcpy(in, data, 16);
    const dubla x = dubla_from_bytes(in);
    dubla_fuzz::check(dubla_fuzz::same_bits(x, dubla_fuzz::load_pair(in)), "loaded pair differs from its bytes");
    dubla_to_bytes(out, x);
    dubla_fuzz::check(std::memcmp(in, out, 16) == 0, "bytes changed on the way through a dubla");
    // At an odd address the same holds (the form needs no alignment).
    if (size > 16) {
        uint8_t shifted[17];
        dubla_to_bytes(shifted + 1, dubla_from_bytes(data + 1));
        dubla_fuzz::check(std::memcmp(shifted + 1, data + 1, 16) == 0, "unaligned round trip differs");
    }
    std::free(in);
    std::free(out);
    return 0;
}
