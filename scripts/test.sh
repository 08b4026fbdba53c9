#!/usr/bin/env bash
# Installs what is missing, checks that every source file is as its formatter writes it, builds
# everything and runs every test: the native tests (the message catalog's check among them);
# the tests labelled portable once more without their SSE2 paths; the engine module under Node and the page in headless Chromium; the Windows
# build's tests under Wine; then the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short fuzz run of every fuzz target (20 seconds each).
# Each leg is a preset of CMakePresets.json. The sanitizer and fuzz legs, which build in
# folders of their own and need nothing of the others, start first and run beside the rest;
# their output is kept in build-logs/ and shown when they are done. No test times one thing
# against another, so the legs may share the machine. Any failure gives a non-zero status.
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

mkdir -p build-logs
side_log=build-logs/sanitize-and-fuzz.log
(leg Sanitizer scripts/sanitize.sh && leg Fuzz scripts/fuzz.sh 20) >"$side_log" 2>&1 &
side=$!
# Whatever fails, nothing is left running.
trap 'wait' EXIT
leg Format scripts/check-format.sh
leg Web scripts/test-web.sh
leg Native native
leg Portable scripts/test-portable.sh
leg Windows scripts/test-windows.sh --page-built
side_status=0
wait "$side" || side_status=$?
cat "$side_log"
if [ "$side_status" -ne 0 ]; then
  echo "the sanitizer or the fuzz leg failed (above; also in $side_log)" >&2
  exit "$side_status"
fi
echo "All tests passed in $SECONDS s"
