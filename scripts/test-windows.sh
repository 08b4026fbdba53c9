#!/usr/bin/env bash
# Cross-builds the program and every test for Windows and runs the tests under Wine: the unit
# tests and the end-to-end tests against sakubun.exe, and the archive's test, which packs the
# page too.
#   scripts/test-windows.sh               builds the page first (scripts/build-web.sh)
#   scripts/test-windows.sh --page-built  takes build-web/sakubun.html as it is (test.sh, whose
#                                         web leg has just built it)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/make-japanese-locale.sh
if [ "${1:-}" != --page-built ]; then
  scripts/build-web.sh >/dev/null
fi
# Built before Wine's settings below are taken: ccache keys its results by the locale, and a
# build of the preset windows from anywhere else has the caller's.
scripts/build-windows.sh --all >/dev/null
source scripts/wine-env.sh
# One Wine session for the tests: a program then starts in about 0.25 s instead of 2 s.
start_wine_session
trap 'wineserver -k 2>/dev/null || true' EXIT
echo "Windows code page under Wine: $(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP | tr -d '\r' | awk '/ACP/ {print $3}')"
ctest --preset windows -j "$(nproc)"
