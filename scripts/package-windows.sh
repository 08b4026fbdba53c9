#!/usr/bin/env bash
# Makes the archive handed to Windows users: sakubun-<version>-windows-x86_64.zip with
# sakubun.exe, the guides, the page and the example. The last line of standard output is its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
scripts/build-windows.sh >/dev/null
cpack --config build-windows/CPackConfig.cmake -B build-windows/package >&2
ls -1 "$PWD"/build-windows/package/sakubun-*-windows-x86_64.zip | tail -n 1
