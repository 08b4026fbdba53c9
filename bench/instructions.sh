#!/usr/bin/env bash
# Counts the instructions a whole run executes (valgrind's callgrind) on the first megabytes
# of a corpus's frame: a figure that, unlike wall time, other work on the machine does not
# change, for telling two builds apart on a busy machine.
#
#   bench/instructions.sh [-m MEGABYTES] BINARY CORPUS...    (default: 2 MB of each frame)
#
# CORPUS names a directory of bench/corpus/ (bench/run.sh writes them). Prints one line per
# corpus: its name, the bytes of frame run over, and the instructions counted (Ir).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
megabytes=2
while getopts "m:" option; do
  case $option in
    m) megabytes=$OPTARG ;;
    *) sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
binary=$(realpath "$1")
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in "$@"; do
  dir=bench/corpus/$name
  cp "$dir/文字列.txt" "$dir/構文.txt" "$scratch/"
  # Whole lines up to the size asked for.
  head -c "$((megabytes * 1000000))" "$dir/構文２.txt" | sed '$d' >"$scratch/構文２.txt"
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/out" \
    "$binary" >/dev/null 2>"$scratch/log") || { tail -5 "$scratch/log" >&2; exit 1; }
  printf '%-16s %10d %16s\n' "$name" "$(wc -c <"$scratch/構文２.txt")" \
    "$(sed -n 's/^summary: //p' "$scratch/out")"
done
