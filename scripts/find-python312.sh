#!/usr/bin/env bash
# Prints the path of a CPython 3.12 interpreter. Where there is none, it says
# on stderr where it looked and which python3.12 found there is another
# version, and exits 1.
set -euo pipefail

# CPython 3.12 is no Debian 12 package: it may come from pyenv or be built
# into /usr/local, so those places are tried after PATH.
PYENV_VERSIONS="${PYENV_ROOT:-$HOME/.pyenv}/versions"
PLACES="python3.12 on PATH, $PYENV_VERSIONS/3.12*/bin/python3.12, /usr/local/bin/python3.12, /usr/bin/python3.12"

declare -A seen=()
wrong=()
for candidate in python3.12 "$PYENV_VERSIONS"/3.12*/bin/python3.12 /usr/local/bin/python3.12 /usr/bin/python3.12; do
  path="$(command -v "$candidate" 2>/dev/null)" || continue
  [ -z "${seen[$path]+x}" ] || continue
  seen[$path]=1
  # The version as printed: an exit status alone would pass anything that runs.
  version="$("$path" -c 'import sys; print("%d.%d.%d" % sys.version_info[:3])' </dev/null 2>/dev/null)" || continue
  case "$version" in
    3.12.*) echo "$path"; exit 0 ;;
  esac
  wrong+=("$path is Python ${version:-(no version printed)}")
done

if [ "${#wrong[@]}" -gt 0 ]; then
  found="$(printf '%s, ' "${wrong[@]}")"
  echo >&2 "Wrong Python version found: ${found%, }; CPython 3.12 is needed. Looked for: $PLACES."
else
  echo >&2 "CPython 3.12 not found. Looked for: $PLACES."
fi
printf >&2 '%s\n' \
  "Install CPython 3.12 with its venv module, then run this again: with pyenv," \
  "'pyenv install 3.12'; where the distribution packages it, 'apt-get install" \
  "python3.12 python3.12-venv' (Debian 12 has no such package)."
exit 1
