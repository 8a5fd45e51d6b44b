#!/usr/bin/env bash
# Installs everything (scripts/build.sh) and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

BUILD_DIR="${KORVANEL_BUILD_DIR:-build/main}"
export KORVANEL_PLUGINS_PATH="$PWD/$BUILD_DIR/tests/plugins/good"
.venv/bin/python examples/demo.py
echo
.venv/bin/python examples/modelling_demo.py
