#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native tests (the
# message catalog's check among them); the tests of the UTF-8 check and the literal filter once
# more without their SSE2 paths; the engine module under Node and the page in headless
# Chromium; the Windows build's tests under Wine; then the same tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzz run of every fuzz target
# (20 seconds each). Any failure stops it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/test-portable.sh
web_start=$SECONDS
scripts/test-web.sh
echo "Web leg: built and tested in $((SECONDS - web_start)) s"
scripts/test-windows.sh
scripts/sanitize.sh
scripts/fuzz.sh 20
echo "All tests passed in $SECONDS s"
