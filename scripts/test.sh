#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native tests (the
# message catalog's check among them); the tests labelled portable once more without their
# SSE2 paths; the engine module under Node and the page in headless Chromium; the Windows
# build's tests under Wine; then the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short fuzz run of every fuzz target (20 seconds each).
# Each leg is a preset of CMakePresets.json. Any failure stops it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Runs one leg and says how long it took.
leg() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "$name leg: built and tested in $((SECONDS - start)) s"
}
native() {
  cmake --preset native >/dev/null
  cmake --build --preset native
  ctest --preset native -j "$(nproc)"
}
leg Native native
leg Portable scripts/test-portable.sh
leg Web scripts/test-web.sh
leg Windows scripts/test-windows.sh
leg Sanitizer scripts/sanitize.sh
leg Fuzz scripts/fuzz.sh 20
echo "All tests passed in $SECONDS s"
