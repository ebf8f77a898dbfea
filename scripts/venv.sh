# Sourced by demo.sh and test.sh (with ROOT set to the project directory):
# creates the project's virtual environment .venv once, puts it first on PATH
# and pins what pip installs there to scripts/constraints.txt.  Nothing is
# installed into the system's or the user's Python.  Debian's python3 can
# create a virtual environment only with its python3-venv package, which is
# installed with apt-get when missing.
VENV="$ROOT/.venv"
if [ ! -x "$VENV/bin/python" ]; then
  if ! python3 -m venv "$VENV" >/dev/null 2>&1; then
    rm -rf "$VENV"
    SUDO=""
    if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq python3-venv
    python3 -m venv "$VENV"
  fi
fi
export VIRTUAL_ENV="$VENV"
export PATH="$VENV/bin:$PATH"
# Also applies to the build environments pip makes for `pip install .` and
# `pip wheel`; pip 25.3 and later read build constraints from their own
# variable (older ones ignore it).
export PIP_CONSTRAINT="$ROOT/scripts/constraints.txt"
export PIP_BUILD_CONSTRAINT="$PIP_CONSTRAINT"
export PIP_DISABLE_PIP_VERSION_CHECK=1
PY="$VENV/bin/python"
