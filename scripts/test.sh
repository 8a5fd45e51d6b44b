#!/usr/bin/env bash
# Runs the whole test suite: builds everything (scripts/build.sh), then runs
# the native tests (CTest) and the Python tests (pytest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

BUILD_DIR="${KORVANEL_BUILD_DIR:-build/main}"
# CTest of the CMake that scripts/install-deps.sh put into .venv: the machine
# may have no CMake of its own.
.venv/bin/ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

export KORVANEL_TEST_BUILD_DIR="$PWD/$BUILD_DIR"
exec .venv/bin/python -m pytest -q tests/python
