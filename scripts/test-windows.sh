#!/usr/bin/env bash
# Cross-builds the program and every test for Windows and runs the tests under Wine: the unit
# tests and the end-to-end tests against sakubun.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/make-japanese-locale.sh
source scripts/wine-env.sh
# One Wine session for the whole run: a program then starts in about 0.25 s instead of 2 s.
start_wine_session
trap 'wineserver -k 2>/dev/null || true' EXIT
# The archive's test packs the page too.
scripts/build-web.sh >/dev/null
scripts/build-windows.sh --all >/dev/null
echo "Windows code page under Wine: $(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP | tr -d '\r' | awk '/ACP/ {print $3}')"
ctest --preset windows -j "$(nproc)"
