#!/usr/bin/env bash
# Builds the page and runs its tests: the engine module under node (tests/engine_module/),
# which compares it with the console program of the preset native (build/sakubun, built here
# when missing),
# then the page in headless chromium and its main paths in headless firefox-esr over WebDriver
# BiDi (web/tests/), which keep their screenshots in build-web/screenshots/. Any failure stops it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
html=$(scripts/build-web.sh | tail -n 1)
cmake --preset native >/dev/null
cmake --build --preset program
node --test tests/engine_module/*.test.mjs
mkdir -p "$(dirname "$html")/screenshots"
(cd web && node tests/run.mjs "$(dirname "$html")")
