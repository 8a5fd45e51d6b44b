#!/usr/bin/env bash
# Runs the whole test suite: builds everything (scripts/build.sh), then runs
# the native tests (CTest) and the Python tests (pytest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

BUILD_DIR="${KORVANEL_BUILD_DIR:-build/main}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

export KORVANEL_TEST_BUILD_DIR="$PWD/$BUILD_DIR"
set +e
.venv/bin/python -m pytest -q tests/python
rc=$?
set -e
# pytest's 5 means "no tests collected": fine only while there are no Python tests.
if [ "$rc" -eq 5 ] && ! ls tests/python/test_*.py >/dev/null 2>&1; then rc=0; fi
exit "$rc"
