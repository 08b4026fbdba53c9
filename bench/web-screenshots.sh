#!/usr/bin/env bash
# Takes screenshots of the page for a person to look at (web/bench/screenshots.ts): phone and
# laptop sizes in English and Japanese, the work restored after a reload, a folder opened and
# saved. Builds the page first unless SAKUBUN_PAGE_DIR names a folder that holds a built
# sakubun.html (with sakubun-engine.mjs beside it). Prints the paths of the PNG files.
#
#   bench/web-screenshots.sh [OUT_DIR]     (default build-web/screenshots/look)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
if [ -n "${SAKUBUN_PAGE_DIR:-}" ]; then
  page_dir=$(cd "$SAKUBUN_PAGE_DIR" && pwd)
else
  page_dir=$(dirname "$(scripts/build-web.sh | tail -n 1)")
fi
out_dir=$(mkdir -p "${1:-build-web/screenshots/look}" && cd "${1:-build-web/screenshots/look}" && pwd)
cd web
npx esbuild bench/screenshots.ts --bundle --platform=node --format=esm --target=node20 --packages=external \
  --define:BUILD_DIR="\"$page_dir\"" --outfile=.compiled-tests/screenshots.mjs --log-level=warning
node .compiled-tests/screenshots.mjs "$out_dir"
