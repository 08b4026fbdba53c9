#!/usr/bin/env bash
# The engine module against the native program on the same inputs, and the module's size.
#
#   bench/web.sh [-n RUNS]
#
# Corpora: "book-1mb", the first 1 MB of the book corpus's frame (whole lines) with its word
# and phrase files; and "caseless-1mb", the key (?i)hello over a line of 1 MiB that holds it
# only at its end, where a search without JIT looks for a required character ahead of every
# attempt. Prints, per
# corpus, the median wall time of the native program (a whole run, Release build in
# build-release/) and of compose() in the module under Node (with the trace, as the page asks
# for it), their ratio against the target of 3 x and the 1 s target; then the time to load
# the module and its size, raw and gzipped.
set -euo pipefail
export LC_ALL=C
script=$(realpath "$0")
cd "$(dirname "$script")/.."
root=$PWD
runs=5
while getopts "n:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    *) sed -n '2,12s/^# \{0,1\}//p' "$script"; exit 2 ;;
  esac
done

engine_dir=$(scripts/build-web-engine.sh | tail -n 1)
engine=$engine_dir/sakubun-engine.mjs
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKUBUN_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target sakubun >/dev/null
native=$root/build-release/sakubun
python3 -B bench/make_corpus.py

corpus=$root/bench/corpus
book_1mb=$corpus/web-book-1mb
mkdir -p "$book_1mb"
cp "$corpus/book/文字列.txt" "$corpus/book/構文.txt" "$book_1mb/"
head -c 1000000 "$corpus/book/構文２.txt" | sed '$d' >"$book_1mb/構文２.txt"
caseless=$corpus/web-caseless-1mb
mkdir -p "$caseless"
: >"$caseless/文字列.txt"
printf '(?i)hello:X\n' >"$caseless/構文.txt"
# One line, so that PCRE2 gets the whole mebibyte: the literal filter passes it for the
# "hello" at its end.
python3 -c 'import sys; words = "the quick brown fox jumps over the lazy dog "
sys.stdout.write(words * ((1 << 20) // len(words)) + "hello\n")' >"$caseless/構文２.txt"

# Median wall time in ms of RUNS native runs in the corpus folder.
native_ms() {
  local folder=$1 i start times=()
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    (cd "$folder" && "$native" >/dev/null)
    times+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

printf '%-14s %10s %10s %7s %12s %10s\n' corpus native_ms web_ms ratio "within 3x" "under 1 s"
load_ms=
for folder in "$book_1mb" "$caseless"; do
  n=$(native_ms "$folder")
  read -r load_ms w status < <(node bench/web_compose.mjs "$engine" "$folder" "$runs")
  [ "$status" = ok ] || { echo "web.sh: the module failed on $folder" >&2; exit 1; }
  awk -v name="$(basename "$folder" | sed 's/^web-//')" -v n="$n" -v w="$w" 'BEGIN {
    ratio = w / (n > 0 ? n : 1)
    printf "%-14s %10d %10d %7.2f %12s %10s\n", name, n, w, ratio,
      ratio <= 3 ? "pass" : "FAIL", w < 1000 ? "pass" : "FAIL" }'
done
raw=$(stat -c %s "$engine")
gzipped=$(gzip -9 -c "$engine" | wc -c)
echo
echo "module load (import + instantiate): ${load_ms} ms"
echo "sakubun-engine.mjs: $raw bytes, $gzipped bytes gzipped"
