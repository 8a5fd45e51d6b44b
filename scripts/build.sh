#!/usr/bin/env bash
# Installs what is missing, then builds and installs the module into .venv
# together with the native tests and the fixture plug-ins (one build folder,
# reused by scripts/test.sh and scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR="${KORVANEL_BUILD_DIR:-build/main}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
.venv/bin/python -m pip install --no-build-isolation . \
  -C build-dir="$BUILD_DIR" \
  -C cmake.define.KORVANEL_BUILD_TESTS=ON
