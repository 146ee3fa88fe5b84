#!/usr/bin/env bash
# Brings the end-to-end test desktop up or down; see desktop.py for what it runs.
#   desktop.sh up [--xembed] [--env-file PATH] [--no-fixture] [--timeout S] [--scale N]
#   desktop.sh down|restart-panel|stop-panel|start-panel [ENV_FILE]
# `up` prints the env file's path on stdout; progress and errors go to stderr.
# Debian's own Python is used because python3-gi lives there, whatever other
# Python comes first on PATH.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$(readlink -f "$0")")/desktop.py" "$@"
