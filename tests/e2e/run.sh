#!/usr/bin/env bash
# Runs the end-to-end tests: run.sh [pytest args] [test files]. Exits with
# pytest's status.
# Each run brings its own test desktop up and down (see desktop.py); set
# WL_E2E_ENV_FILE to the env file of a desktop already up to reuse it, and
# WL_E2E_ARTIFACTS to where screenshots and logs should go (by default a
# folder in the temporary directory; never the source tree).
set -euo pipefail
here="$(cd "$(dirname "$(readlink -f "$0")")" && pwd)"
# Debian's Python, whatever comes first on PATH: python3-gi and python3-pytest
# are installed for it.
export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
# Keep the source tree clean: no bytecode and no pytest cache in it.
export PYTHONDONTWRITEBYTECODE=1
# The whole folder, unless the arguments name test files or folders themselves.
targets=("$here")
for arg in "$@"; do
  case "$arg" in -*) ;; *) if [ -e "${arg%%::*}" ]; then targets=(); fi ;; esac
done
exec /usr/bin/python3 -m pytest -p no:cacheprovider --rootdir "$here" "${targets[@]}" "$@"
