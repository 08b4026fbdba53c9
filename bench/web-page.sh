#!/usr/bin/env bash
# Times the page in headless chromium (engine loaded and example composed after opening it;
# an edit to the recomposed example) and measures sakubun.html raw and gzipped, each against
# its target, in one table. Builds the page first.
#
#   bench/web-page.sh [RUNS]     RUNS page loads of 10 edits each (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
html=$(scripts/build-web.sh | tail -n 1)
cd web
npx esbuild bench/page-timing.ts --bundle --platform=node --format=esm --target=node20 --packages=external \
  --define:BUILD_DIR="\"$(dirname "$html")\"" --outfile=.compiled-tests/page-timing.mjs --log-level=warning
node .compiled-tests/page-timing.mjs "${1:-10}"
