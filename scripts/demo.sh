#!/usr/bin/env bash
# Sets up a fresh machine, installs the module into the project's virtual
# environment (.venv) and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
source "$ROOT/scripts/venv.sh"
"$PY" -m pip install --quiet "$ROOT"
"$PY" examples/tour.py
