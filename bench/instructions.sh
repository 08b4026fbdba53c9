#!/usr/bin/env bash
# Counts the instructions a whole run executes (valgrind's callgrind) on the first megabytes
# of a corpus's frame: a figure that, unlike wall time, other work on the machine does not
# change, for telling two builds apart on a busy machine.
#
#   bench/instructions.sh [-m MEGABYTES] [-s SEED] BINARY CORPUS...   (default: 2 MB of each frame)
#
# A run draws at random, and what it draws changes its work: to compare two builds, give each
# one's seeded program (build-release/bench/seeded_sakubun, see seeded_run.cc) and a seed,
# which is then passed to it. CORPUS names a directory of bench/corpus/ (bench/run.sh writes
# them). Prints one line per corpus: its name, the bytes of frame run over, and the
# instructions counted (Ir).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
megabytes=2
seed=()
while getopts "m:s:" option; do
  case $option in
    m) megabytes=$OPTARG ;;
    s) seed=("$OPTARG") ;;
    *) sed -n '2,13s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { sed -n '2,13s/^# \{0,1\}//p' "$0" >&2; exit 2; }
binary=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in "$@"; do
  dir=bench/corpus/$name
  cp "$dir/文字列.txt" "$dir/構文.txt" "$scratch/"
  # Whole lines up to the size asked for: a frame cut short loses its last, partial line.
  if [ "$(wc -c <"$dir/構文２.txt")" -le "$((megabytes * 1000000))" ]; then
    cp "$dir/構文２.txt" "$scratch/"
  else
    head -c "$((megabytes * 1000000))" "$dir/構文２.txt" | sed '$d' >"$scratch/構文２.txt"
  fi
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/out" \
    "$binary" "${seed[@]}" >/dev/null 2>"$scratch/log") || { tail -5 "$scratch/log" >&2; exit 1; }
  printf '%-16s %10d %16s\n' "$name" "$(wc -c <"$scratch/構文２.txt")" \
    "$(sed -n 's/^summary: //p' "$scratch/out")"
done
