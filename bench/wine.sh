#!/usr/bin/env bash
# Times the Windows program under Wine beside the Linux program, on the frames of the prefix
# shape and on an empty frame (what Wine's start costs), and prints one table: the median
# wall time of each, and the Windows time less Wine's start as a multiple of the Linux time.
# Beside them, Wine's floor: a small Windows program (bench/wine_read_floor.c) that only
# reads the frame whole into fresh memory and writes it out, less its own start.
#
#   bench/wine.sh [-n RUNS] [CORPUS...]     CORPUS: a directory name under bench/corpus/
#                                           (default: prefix prefix-absent book)
#
# Builds both programs (scripts/build-windows.sh, build-release/) unless SAKUBUN_EXE and
# SAKUBUN_BIN name them; the corpora come from bench/run.sh's generator. One Wine session
# serves every run.
set -euo pipefail
export LC_ALL=C
script=$(realpath "$0")
cd "$(dirname "$script")/.."
root=$PWD
runs=5
while getopts "n:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    h) sed -n '2,11s/^# \{0,1\}//p' "$script"; exit 0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
corpora=("$@")
[ ${#corpora[@]} -gt 0 ] || corpora=(prefix prefix-absent book)

if [ -z "${SAKUBUN_EXE:-}" ]; then SAKUBUN_EXE=$(scripts/build-windows.sh | tail -n 1); fi
if [ -z "${SAKUBUN_BIN:-}" ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKUBUN_BUILD_TESTS=OFF >/dev/null
  cmake --build build-release --target sakubun >/dev/null
  SAKUBUN_BIN=$root/build-release/sakubun
fi
SAKUBUN_EXE=$(realpath "$SAKUBUN_EXE")
SAKUBUN_BIN=$(realpath "$SAKUBUN_BIN")
python3 -B bench/make_corpus.py

source scripts/wine-env.sh
start_wine_session
trap 'wineserver -k 2>/dev/null || true; rm -rf "$empty"' EXIT
empty=$(mktemp -d)
floor_exe=$empty/read_floor.exe
x86_64-w64-mingw32-gcc -O2 -o "$floor_exe" bench/wine_read_floor.c
: >"$empty/文字列.txt"
: >"$empty/構文.txt"
: >"$empty/構文２.txt"

median() { sort -n | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# The median wall time in microseconds of running a command in a directory.
time_in() {
  local dir=$1 times=() start i
  shift
  cat "$dir"/*.txt >/dev/null
  for ((i = 0; i < runs; i++)); do
    rm -f "$dir/出力.txt"
    start=${EPOCHREALTIME/./}
    # A run's standard error is kept, so that a failure says why.
    (cd "$dir" && "$@" >/dev/null 2>"$empty/stderr") || {
      echo "wine.sh: failed (status $?) in $dir: $*" >&2
      cat "$empty/stderr" >&2
      exit 1
    }
    times+=($((${EPOCHREALTIME/./} - start)))
  done
  rm -f "$dir/出力.txt"
  printf '%s\n' "${times[@]}" | median
}

start_us=$(time_in "$empty" wine "$SAKUBUN_EXE")
floor_start_us=$(time_in "$empty" wine "$floor_exe")
echo
echo "sakubun.exe under Wine: median of $runs, $SAKUBUN_EXE; $(uptime | sed 's/.*load/load/')"
printf '%-16s %10s %10s %12s %8s %14s\n' corpus Linux Wine "Wine - start" "x Linux" "floor - start"
printf '%-16s %10s %10.3f\n' "(empty frame)" "" "$(awk -v us="$start_us" 'BEGIN {print us / 1e6}')"
for name in "${corpora[@]}"; do
  dir=$root/bench/corpus/$name
  linux=$(time_in "$dir" "$SAKUBUN_BIN")
  wine_us=$(time_in "$dir" wine "$SAKUBUN_EXE")
  floor_us=$(time_in "$dir" wine "$floor_exe")
  awk -v n="$name" -v l="$linux" -v w="$wine_us" -v s="$start_us" -v f="$floor_us" \
    -v fs="$floor_start_us" 'BEGIN {
    printf "%-16s %10.3f %10.3f %12.3f %8.2f %14.3f\n", n, l / 1e6, w / 1e6, (w - s) / 1e6, (w - s) / l,
      (f - fs) / 1e6 }'
done
