#!/usr/bin/env bash
# Installs the system packages (apt) and the Python tools (pip, into .venv).
# Idempotent: does nothing that is already done.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  g++ make pkg-config
  libboost-dev libboost-iostreams-dev
  zlib1g-dev libbz2-dev liblzma-dev libzstd-dev
  libgtest-dev libgmock-dev
  libcadical-dev
  gzip bzip2 xz-utils zstd
  valgrind
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# CPython 3.12 is no Debian 12 package: it may come from pyenv or be built
# into /usr/local, so those places are tried after PATH.
PYENV_VERSIONS="${PYENV_ROOT:-$HOME/.pyenv}/versions"
PYTHON312_PLACES="python3.12 on PATH, $PYENV_VERSIONS/3.12*/bin/python3.12, /usr/local/bin/python3.12, /usr/bin/python3.12"
find_python312() {
  local c
  for c in python3.12 "$PYENV_VERSIONS"/3.12*/bin/python3.12 /usr/local/bin/python3.12 /usr/bin/python3.12; do
    if command -v "$c" >/dev/null 2>&1 && "$c" -c 'import sys; assert sys.version_info[:2] == (3, 12)' 2>/dev/null; then
      command -v "$c"; return 0
    fi
  done
  return 1
}

if [ ! -x .venv/bin/python ]; then
  PY="$(find_python312)" || {
    cat >&2 <<EOF_MESSAGE
CPython 3.12 not found. Looked for: $PYTHON312_PLACES.
Install CPython 3.12 with its venv module, then run this again: with pyenv,
'pyenv install 3.12'; where the distribution packages it, 'apt-get install
python3.12 python3.12-venv' (Debian 12 has no such package).
EOF_MESSAGE
    exit 1
  }
  "$PY" -m venv .venv
fi
stamp=.venv/.requirements-dev.stamp
if ! cmp -s requirements-dev.txt "$stamp"; then
  .venv/bin/python -m pip install -q --upgrade pip
  .venv/bin/python -m pip install -q -r requirements-dev.txt
  cp requirements-dev.txt "$stamp"
fi
