#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds the module and
# the native tests in one build, runs the native tests (CTest) and the Python
# tests (pytest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR="${KORVANEL_TEST_BUILD_DIR:-build/test}"
JOBS="$(nproc)"
export CMAKE_BUILD_PARALLEL_LEVEL="$JOBS"

.venv/bin/python -m pip install --no-build-isolation . \
  -C build-dir="$BUILD_DIR" \
  -C cmake.define.KORVANEL_BUILD_TESTS=ON

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"

export KORVANEL_TEST_BUILD_DIR="$PWD/$BUILD_DIR"
set +e
.venv/bin/python -m pytest -q tests/python
rc=$?
set -e
# pytest's 5 means "no tests collected": fine only while there are no Python tests.
if [ "$rc" -eq 5 ] && ! ls tests/python/test_*.py >/dev/null 2>&1; then rc=0; fi
exit "$rc"
