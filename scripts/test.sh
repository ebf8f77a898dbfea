#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: the C11 programs and the
# GoogleTest suites through ctest, then the Python suite against the installed
# module.  Python packages go into the project's virtual environment .venv
# only.  Exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

# System packages: GoogleTest (headers and libraries) from Debian.
apt_need=()
[ -f /usr/include/gtest/gtest.h ] || apt_need+=(libgtest-dev)
command -v g++ >/dev/null || apt_need+=(g++)
command -v clang++ >/dev/null || apt_need+=(clang)
if [ ${#apt_need[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${apt_need[@]}"
fi

# Python, in the project's virtual environment .venv (scripts/venv.sh), at the
# versions of scripts/constraints.txt: build tools for our own CMake build;
# then the module as users get it, the sdist and a manylinux wheel built from
# it and checked in a fresh virtual environment (scripts/build_wheels.sh for
# the .venv's Python); then that wheel with its test extra in .venv, where the
# Python suite below runs against it.
source "$ROOT/scripts/venv.sh"
"$PY" -m pip install --quiet cmake ninja pybind11
bash "$ROOT/scripts/build_wheels.sh" "$PY"
tag=$("$PY" -c 'import sys; print("cp%d%d" % sys.version_info[:2])')
wheel=$(ls "$ROOT"/dist/dubla-*-"$tag"-"$tag"-manylinux*.whl)
"$PY" -m pip install --quiet --force-reinstall --no-deps "$wheel"
"$PY" -m pip install --quiet "${wheel}[test]"

# C and C++ tests.
cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDUBLA_BUILD_TESTS=ON -DDUBLA_BUILD_PYTHON=OFF
cmake --build "$ROOT/build/test"
ctest --test-dir "$ROOT/build/test" --output-on-failure -j 2

# The same C and C++ tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (float-cast-overflow included, no recovery: any
# report fails the run).
cmake -S "$ROOT" -B "$ROOT/build/test-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDUBLA_BUILD_TESTS=ON -DDUBLA_BUILD_PYTHON=OFF -DDUBLA_SANITIZE=address,undefined
cmake --build "$ROOT/build/test-sanitize"
ctest --test-dir "$ROOT/build/test-sanitize" --output-on-failure -j 2

# Fuzz targets (libFuzzer with ASan and UBSan), a short fixed number of runs
# each over the committed seed corpora.  libFuzzer comes with clang's runtime
# package (Debian: libclang-rt-<clang major version>-dev).
fuzzer_links() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$ROOT/build/fuzzer-probe" >/dev/null 2>&1
}
mkdir -p "$ROOT/build"
if ! fuzzer_links; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$ROOT/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDUBLA_BUILD_TESTS=OFF -DDUBLA_BUILD_PYTHON=OFF -DDUBLA_BUILD_FUZZERS=ON -DDUBLA_FUZZ_RUNS=100000
cmake --build "$ROOT/build/fuzz"
ctest --test-dir "$ROOT/build/fuzz" --output-on-failure -j 2

# Python tests, against the installed module (run outside the source tree).
cd "$ROOT/tests/python"
"$PY" -m pytest -c "$ROOT/pyproject.toml" --rootdir "$ROOT" "$ROOT/tests/python"
