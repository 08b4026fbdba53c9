#!/usr/bin/env bash
# Times the page on a frame of a megabyte in headless chromium: opening it to the text shown,
# the engine's share, the longest task on the page's thread, elements and renderer memory;
# then one more composition, Compose 10, typing five characters into the frame, fifty quick
# clicks on Compose again and Check 100. Builds the page first unless SAKUBUN_PAGE_DIR names a
# folder that holds a built sakubun.html.
#
#   bench/web-big-frame.sh [RUNS]     (default 3)
#   bench/web-big-frame.sh --tasks    where each task over 50 ms went, from a Chromium trace of
#                                     this tree's page built unminified (build-web/readable/)
#   bench/web-big-frame.sh --reading [RUNS]   the reading view: switching to vertical writing
#                                     and back, the megabyte drawn vertically and scrolled
#   bench/web-big-frame.sh --twenty [RUNS]    also a character typed into a frame of 20 MB of
#                                     real prose (bench/unique_prose.py, as web-kept-work.sh)
# Each prints the longest task on the page's thread per action, the worst of the runs, in wall
# time and in the page's CPU time, against the target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh --browser
bundle() { # ENTRY OUTPUT PAGE_DIR
  (cd web && npx esbuild "$1" --bundle --platform=node --format=esm --target=node20 --packages=external \
    --define:BUILD_DIR="\"$3\"" --outfile="$2" --log-level=warning)
}
if [ "${1:-}" = --tasks ]; then
  build_dir=$(dirname "$(scripts/build-web.sh | tail -n 1)")
  (cd web && node build.mjs "$build_dir/engine" "$build_dir/readable" --readable >/dev/null)
  bundle bench/task-profile.ts .compiled-tests/task-profile.mjs "$build_dir/readable"
  cd web && exec node .compiled-tests/task-profile.mjs
fi
if [ -n "${SAKUBUN_PAGE_DIR:-}" ]; then
  page_dir=$(cd "$SAKUBUN_PAGE_DIR" && pwd)
else
  page_dir=$(dirname "$(scripts/build-web.sh | tail -n 1)")
fi
if [ "${1:-}" = --reading ]; then
  bundle bench/reading-view.ts .compiled-tests/reading-view.mjs "$page_dir"
  cd web && exec node .compiled-tests/reading-view.mjs "${2:-3}"
fi
if [ "${1:-}" = --twenty ]; then
  shift
  scripts/install-deps.sh $(python3 -B bench/real_corpus.py --packages)
  frame=$page_dir/bench-corpus/unique-prose-20mb.txt
  mkdir -p "$(dirname "$frame")"
  [ -s "$frame" ] || python3 -B bench/unique_prose.py "$frame"
  export SAKUBUN_BIG_FRAME=$frame
fi
bundle bench/big-frame.ts .compiled-tests/big-frame.mjs "$page_dir"
cd web && node .compiled-tests/big-frame.mjs "${1:-3}"
