#!/usr/bin/env bash
# Times the page on a frame of a megabyte in headless chromium: opening it to the text shown,
# the engine's share, the longest task on the page's thread, elements and renderer memory;
# then Compose 10 and fifty quick clicks on Compose again. Builds the page first unless
# SAKUBUN_PAGE_DIR names a folder that holds a built sakubun.html.
#
#   bench/web-big-frame.sh [RUNS]     (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
if [ -n "${SAKUBUN_PAGE_DIR:-}" ]; then
  page_dir=$(cd "$SAKUBUN_PAGE_DIR" && pwd)
else
  page_dir=$(dirname "$(scripts/build-web.sh | tail -n 1)")
fi
cd web
npx esbuild bench/big-frame.ts --bundle --platform=node --format=esm --target=node20 --packages=external \
  --define:BUILD_DIR="\"$page_dir\"" --outfile=.compiled-tests/big-frame.mjs --log-level=warning
node .compiled-tests/big-frame.mjs "${1:-3}"
