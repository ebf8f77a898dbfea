#!/usr/bin/env bash
# Measures dubla against its peers and writes the two report pages:
#   docs/performance.md (+ performance_cpp.png, performance_python.png)
#   docs/accuracy.md    (+ accuracy.png)
# usage: bash bench/run.sh [all|performance|accuracy]
# BENCH_BUILD_DIR chooses the build directory (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
WHAT=${1:-all}
BUILD=${BENCH_BUILD_DIR:-$ROOT/build/bench}
case "$WHAT" in all|performance|accuracy) ;; *) echo "usage: bash bench/run.sh [all|performance|accuracy]" >&2; exit 2 ;; esac

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

# Peers and tools from Debian: Google Benchmark, QD (dd_real), MPFR, GoogleTest
# headers are not needed here.  libquadmath comes with GCC.
apt_need=()
[ -f /usr/include/benchmark/benchmark.h ] || apt_need+=(libbenchmark-dev)
[ -f /usr/include/qd/dd_real.h ] || apt_need+=(libqd-dev)
[ -f /usr/include/mpfr.h ] || apt_need+=(libmpfr-dev)
command -v g++ >/dev/null || apt_need+=(g++)
if [ ${#apt_need[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${apt_need[@]}"
fi
python3 -m pip install --quiet --disable-pip-version-check cmake ninja pybind11 numpy mpmath gmpy2 numpy-quaddtype matplotlib

# The benchmark program and the accuracy evaluator (a CMake project of its own),
# and the Python module (the root project without its tests).
cmake -S "$ROOT/bench" -B "$BUILD/cpp" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD/cpp" -j 2
cmake -S "$ROOT" -B "$BUILD/module" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDUBLA_BUILD_TESTS=OFF -DDUBLA_BUILD_PYTHON=ON
cmake --build "$BUILD/module" -j 2
export PYTHONPATH="$BUILD/module${PYTHONPATH:+:$PYTHONPATH}"

if [ "$WHAT" != accuracy ]; then
  "$BUILD/cpp/dubla_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.1 --benchmark_out="$BUILD/cpp.json" --benchmark_out_format=json
  python3 "$ROOT/bench/bench_python.py" "$BUILD/python.json"
  python3 "$ROOT/bench/report.py" "$BUILD/cpp.json" "$BUILD/python.json" "$ROOT/docs" \
    "$(c++ --version | head -n 1)"
  "$BUILD/cpp/dubla_bench_text" --benchmark_repetitions=5 --benchmark_min_time=0.1 \
    --benchmark_out="$BUILD/text.json" --benchmark_out_format=json
  python3 "$ROOT/bench/report_text.py" "$BUILD/text.json" "$ROOT/docs/performance.md"
  # The array engine per target and thread count, with NumPy and numpy-quaddtype
  # (its own section of the page, kept between markers).
  python3 "$ROOT/bench/bench_engine.py" "$BUILD/engine.json"
  python3 "$ROOT/bench/bench_engine.py" --report "$BUILD/engine.json" "$ROOT/docs"
  echo "wrote docs/performance.md"
fi
if [ "$WHAT" != performance ]; then
  python3 "$ROOT/tools/accuracy.py" --eval "$BUILD/cpp/dubla_eval" --out "$ROOT/docs"
  python3 "$ROOT/tools/check_text_exact.py" --markdown >> "$ROOT/docs/accuracy.md"
  echo "wrote docs/accuracy.md"
fi
