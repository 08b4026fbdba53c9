#!/usr/bin/env bash
# Times the page in headless chromium (engine loaded and example composed after opening it;
# an edit to the recomposed example) and measures sakubun.html raw and gzipped, each against
# its target, in one table. Builds the page first.
#
#   bench/web-page.sh [RUNS]           RUNS page loads of 10 edits each (default 10)
#   bench/web-page.sh --trace [RUNS]   where the opening's time goes, step by step, from a
#                                      Chromium trace of each of RUNS openings (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
html=$(scripts/build-web.sh | tail -n 1)
entry=page-timing
if [ "${1:-}" = --trace ]; then
  entry=open-profile
  shift
fi
cd web
npx esbuild "bench/$entry.ts" --bundle --platform=node --format=esm --target=node20 --packages=external \
  --define:BUILD_DIR="\"$(dirname "$html")\"" --outfile=".compiled-tests/$entry.mjs" --log-level=warning
node ".compiled-tests/$entry.mjs" "$@"
