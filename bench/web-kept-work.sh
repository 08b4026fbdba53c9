#!/usr/bin/env bash
# Work kept at the size of real writing: the page's test of kept work (web/tests/kept-work.test.ts)
# on a frame of 20 MB of real Japanese prose in which no line repeats (bench/unique_prose.py,
# from the Debian packages that bench/real_corpus.py reads, installed first), in headless
# chromium: opened with Open…, typed in, reloaded and compared byte for byte; then with the
# storage made too small for it. Prints the notices the page showed.
#
#   bench/web-kept-work.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh $(python3 -B bench/real_corpus.py --packages)
html=$(scripts/build-web.sh | tail -n 1)
scripts/install-web-deps.sh --browser
frame=$(dirname "$html")/bench-corpus/unique-prose-20mb.txt
mkdir -p "$(dirname "$frame")"
[ -s "$frame" ] || python3 -B bench/unique_prose.py "$frame"
echo "frame: $frame, $(wc -c <"$frame") bytes, $(wc -l <"$frame") lines, $(sort "$frame" | uniq -d | wc -l) repeated" >&2
mkdir -p "$(dirname "$html")/screenshots"
cd web && SAKUBUN_BIG_FRAME="$frame" node tests/run.mjs "$(dirname "$html")" kept-work
