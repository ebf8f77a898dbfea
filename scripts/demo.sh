#!/usr/bin/env bash
# Sets up a fresh machine, installs the module into the project's virtual
# environment (.venv) and runs the demonstration.
#
# The module is built only when something it is built from has changed since
# this script last installed it: a digest of those files, with the installed
# extension's path, size and modification time, is kept in .venv and compared
# first.  A build reuses the CMake tree build/demo/<wheel tag> (scikit-build-core's
# build-dir, without build isolation), so only the changed files compile.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
source "$ROOT/scripts/venv.sh"

# Every file the module's build reads, by name and content.
sources_digest() {
  find include src python cmake CMakeLists.txt pyproject.toml scripts/constraints.txt \
    -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1
}
# The installed extension (path, size, modification time), or nothing.
installed_module() {
  "$PY" -I -c 'import importlib.util, os
spec = importlib.util.find_spec("dubla")
st = os.stat(spec.origin)
print(spec.origin, st.st_size, st.st_mtime_ns)' 2>/dev/null || true
}

STAMP="$VENV/dubla-demo-stamp"
digest=$(sources_digest)
if [ "$digest $(installed_module)" != "$(cat "$STAMP" 2>/dev/null)" ]; then
  rm -f "$STAMP"
  "$PY" -m pip install --quiet scikit-build-core pybind11 numpy cmake ninja
  CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    "$PY" -m pip install --quiet --no-build-isolation \
    --config-settings=build-dir="$ROOT/build/demo/{wheel_tag}" "$ROOT"
  echo "$digest $(installed_module)" >"$STAMP"
fi
"$PY" examples/tour.py
