#!/usr/bin/env bash
# Sets up a fresh machine, installs the module and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 -m pip install --quiet --disable-pip-version-check ".[test]"
python3 examples/tour.py
