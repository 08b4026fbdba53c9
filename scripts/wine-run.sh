#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests do (see wine-env.sh); CMake uses it to run
# the cross-built tests.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
start_wine_session 60
exec wine "$@"
