#!/usr/bin/env bash
# The engine module against the native program on the same inputs, and the module's size.
#
#   bench/web.sh [-n RUNS] [CORPUS...]
#
# Times compose() under Node (with the trace, as the page asks for it) against a whole run of
# the native program (Release build in build-release/) on a slice of about 1 MB (whole lines)
# of each corpus's frame, with its word and phrase files: book, prefix, regex, grammar
# (whole: its frame is smaller), real-nouns, real-particles, real-regex, real-absent; and
# caseless, the key (?i)hello over a line of 1 MiB that holds it only at its end. Each
# compose() is paired with a native run, the two taking turns at going first; the table gives
# per corpus the first compose() (which grows the memory), the median of each side and the
# median ratio within the pairs against the target of 2.5 x; then the time to load the
# module and its size, raw and gzipped. The slices go to build-web/bench-corpus/.
set -euo pipefail
export LC_ALL=C
script=$(realpath "$0")
cd "$(dirname "$script")/.."
root=$PWD
runs=5
while getopts "n:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    *) sed -n '2,15s/^# \{0,1\}//p' "$script"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
names=("$@")
[ ${#names[@]} -gt 0 ] ||
  names=(book prefix regex grammar real-nouns real-particles real-regex real-absent caseless)
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "web.sh: -n wants a positive number" >&2; exit 2; }

engine_dir=$(scripts/build-web-engine.sh | tail -n 1)
engine=$engine_dir/sakubun-engine.mjs
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKUBUN_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target sakubun >/dev/null
native=$root/build-release/sakubun
python3 -B bench/make_corpus.py
if [[ " ${names[*]} " == *" real-"* ]]; then
  # shellcheck disable=SC2046  # one word per package
  scripts/install-deps.sh $(python3 -B bench/real_corpus.py --packages)
  python3 -B bench/real_corpus.py
fi

corpus=$root/bench/corpus
slices=$root/build-web/bench-corpus
mkdir -p "$slices"

# The slice of corpus $1 in $slices/$1: its word and phrase files, and the whole lines of its
# frame that fit in 1,000,000 bytes.
make_slice() {
  local name=$1
  mkdir -p "$slices/$name"
  cp "$corpus/$name/文字列.txt" "$corpus/$name/構文.txt" "$slices/$name/"
  awk '{ size += length($0) + 1; if (size > 1000000) exit; print }' \
    "$corpus/$name/構文２.txt" >"$slices/$name/構文２.txt"
}

# One line, so that PCRE2 gets the whole mebibyte: the literal filter passes it for the
# "hello" at its end.
make_caseless() {
  mkdir -p "$slices/caseless"
  : >"$slices/caseless/文字列.txt"
  printf '(?i)hello:X\n' >"$slices/caseless/構文.txt"
  python3 -c 'import sys; words = "the quick brown fox jumps over the lazy dog "
sys.stdout.write(words * ((1 << 20) // len(words)) + "hello\n")' >"$slices/caseless/構文２.txt"
}

printf '%-15s %9s %10s %10s %10s %7s %9s\n' \
  corpus frame_kb first_ms native_ms compose_ms ratio "<= 2.5x"
load_ms=
for name in "${names[@]}"; do
  case $name in
    caseless) make_caseless ;;
    *) [ -d "$corpus/$name" ] || { echo "web.sh: no corpus $name" >&2; exit 2; }
       make_slice "$name" ;;
  esac
  read -r load_ms first n w ratio status < <(
    node bench/web_compose.mjs "$engine" "$native" "$slices/$name" "$runs")
  [ "$status" = ok ] || { echo "web.sh: a run failed on $name" >&2; exit 1; }
  kb=$(( $(stat -c %s "$slices/$name/構文２.txt") / 1000 ))
  awk -v name="$name" -v kb="$kb" -v first="$first" -v n="$n" -v w="$w" -v ratio="$ratio" \
    'BEGIN { printf "%-15s %9d %10.0f %10.1f %10.1f %7.2f %9s\n", name, kb, first, n, w, ratio,
             ratio <= 2.5 ? "pass" : "FAIL" }'
done
raw=$(stat -c %s "$engine")
gzipped=$(gzip -9 -c "$engine" | wc -c)
echo
echo "module load (import + instantiate): ${load_ms} ms"
echo "sakubun-engine.mjs: $raw bytes, $gzipped bytes gzipped"
