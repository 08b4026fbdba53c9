#!/usr/bin/env bash
# Times the check of many compositions: "Check 100" in the page on the example (target: the
# counts shown within 0.3 s of the click), and in the engine module under Node the counts of 10
# compositions on a frame of a megabyte against one composition with the trace (target: at
# most 5 ×). The frames of a megabyte: the example's phrase keys on 20,000 lines, and, when
# `bench/run.sh real` has built them, the first megabyte of the real prose with the real nouns'
# grammar and with the writers' regular expressions.
#
#   bench/web-check.sh [RUNS]     (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
scripts/install-web-deps.sh --browser
page_dir=$(dirname "$(scripts/build-web.sh | tail -n 1)")
engine=$page_dir/engine/sakubun-engine.mjs

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The example's phrase keys on 20,000 lines, as bench/web-big-frame.sh opens it.
mkdir -p "$work/example-1mb"
cp examples/flowers/文字列.txt examples/flowers/構文.txt "$work/example-1mb/"
for n in $(seq 0 19999); do echo "${n}〈書き出し〉〈情景〉〈結び〉、そして風の音だけが残った。"; done >"$work/example-1mb/構文２.txt"
corpora=("$work/example-1mb")
for real in real-nouns real-regex; do
  if [ -d "bench/corpus/$real" ]; then
    mkdir -p "$work/$real-1mb"
    cp "bench/corpus/$real/文字列.txt" "bench/corpus/$real/構文.txt" "$work/$real-1mb/"
    head -c 1000000 "bench/corpus/$real/構文２.txt" | sed '$d' >"$work/$real-1mb/構文２.txt"
    corpora+=("$work/$real-1mb")
  fi
done
printf '%-16s %10s %16s %14s\n' corpus "one (ms)" "+ counts of 10" "counts / one"
for corpus in "${corpora[@]}"; do
  read -r one counted ratio < <(node bench/web_check.mjs "$engine" "$corpus" 10 "$runs")
  printf '%-16s %10s %16s %14s\n' "$(basename "$corpus")" "$one" "$counted" "${ratio} ×"
done

cd web
npx esbuild bench/check.ts --bundle --platform=node --format=esm --target=node20 --packages=external \
  --define:BUILD_DIR="\"$page_dir\"" --outfile=.compiled-tests/check-bench.mjs --log-level=warning
node .compiled-tests/check-bench.mjs "$runs"
