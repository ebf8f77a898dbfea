"""Long check: the reductions give the same bits on every target.

Runs the same random blocks through the baseline kernels (DUBLA_SIMD=sse2:
Dekker products), the AVX2 ones (DUBLA_SIMD=avx2: FMA products) and the
default ones (AVX-512 where the CPU has it) in separate processes and
compares the bits.  Blocks draw their scales
from the whole exponent range, so products underflow, reach the subnormal
range and pass the splitting guard; some blocks hold zeros, infinities, NaN.
Run: python tools/reduce_targets.py [blocks]   (default 20000 blocks of 1024)
"""
import os
import subprocess
import sys

CHILD = r"""
import sys
import numpy as np
import dubla

blocks = int(sys.argv[1])
rng = np.random.default_rng(77)
out = bytearray()
for _ in range(blocks):
    n = int(rng.integers(1, 1025))
    sx, sy = rng.integers(-560, 560, 2)
    x = rng.normal(size=n) * 2.0**float(sx) * 2.0**rng.integers(-8, 8, n)
    y = rng.normal(size=n) * 2.0**float(sy) * 2.0**rng.integers(-8, 8, n)
    kind = rng.integers(0, 8)
    if kind == 0:
        x[rng.random(n) < 0.3] = 0.0
    elif kind == 1:
        x[rng.integers(0, n)] = rng.choice([np.inf, -np.inf, np.nan])
    rows = np.stack([x, y * 2.0**-60], axis=1)
    got = [dubla.sum_float64(x), dubla.dot_float64(x, y), dubla.sum_arrays(rows), dubla.dot_arrays(rows, rows[::-1])]
    out += dubla.rows_from_float128(got).tobytes()
sys.stdout.buffer.write(bytes(out))
"""


def run(target, blocks):
    env = {k: v for k, v in os.environ.items() if k != "DUBLA_SIMD"}
    if target:
        env["DUBLA_SIMD"] = target
    return subprocess.run([sys.executable, "-c", CHILD, str(blocks)], env=env, check=True,
                          capture_output=True).stdout


def main(blocks):
    base = run("sse2", blocks)
    status = 0 if len(base) == 64 * blocks else 1
    for target in ("avx2", None):
        other = run(target, blocks)
        mismatched = sum(base[i:i + 64] != other[i:i + 64] for i in range(0, len(base), 64))
        print(f"{target or 'default'}: {blocks} blocks, 4 reductions each: {mismatched} blocks differ")
        status |= 1 if mismatched or len(other) != len(base) else 0
    return status


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]) if len(sys.argv) > 1 else 20000))
