#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: the C11 programs and the
# GoogleTest suites through ctest, then the Python suite against the installed
# module.  Exits non-zero if anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi

# System packages: GoogleTest (headers and libraries) from Debian.
apt_need=()
[ -f /usr/include/gtest/gtest.h ] || apt_need+=(libgtest-dev)
command -v g++ >/dev/null || apt_need+=(g++)
if [ ${#apt_need[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${apt_need[@]}"
fi

# Python: build tools for our own CMake build, then the module with its test extra.
python3 -m pip install --quiet --disable-pip-version-check cmake ninja pybind11
python3 -m pip install --quiet --disable-pip-version-check "${ROOT}[test]"

# C and C++ tests.
cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDUBLA_BUILD_TESTS=ON -DDUBLA_BUILD_PYTHON=OFF
cmake --build "$ROOT/build/test"
ctest --test-dir "$ROOT/build/test" --output-on-failure -j 2

# Python tests, against the installed module (run outside the source tree).
cd "$ROOT/tests/python"
python3 -m pytest -c "$ROOT/pyproject.toml" --rootdir "$ROOT" "$ROOT/tests/python"
