#!/usr/bin/env bash
# Tells whether two builds compose the same text: runs the seeded program of each
# (bench/seeded_run.cc) with the same seeds on benchmark corpora and compares "出力.txt" byte
# for byte. For changes meant to make a run faster, not different.
#
#   bench/same-output.sh BASE_SEEDED NEW_SEEDED [CORPUS...]   (default: every corpus built)
#
# The seeded programs are built with `cmake --build DIR --target seeded_sakubun`; the corpora
# are those that bench/run.sh wrote into bench/corpus/. Exits non-zero on the first difference.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
[ $# -ge 2 ] || { sed -n '2,9s/^# \{0,1\}//p' "$0" >&2; exit 2; }
base=$(realpath "$1")
new=$(realpath "$2")
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in bench/corpus/*/; do names+=("$(basename "$dir")"); done
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in "${names[@]}"; do
  dir=bench/corpus/$name
  for seed in 1 2 3; do
    for side in base new; do
      binary=$base
      [ $side = base ] || binary=$new
      status=0
      (cd "$dir" && "$binary" "$seed" >/dev/null 2>"$scratch/$side.err") || status=$?
      mv "$dir/出力.txt" "$scratch/$side.txt"
      echo "$status" >>"$scratch/$side.err"
    done
    if ! cmp -s "$scratch/base.txt" "$scratch/new.txt" ||
      ! cmp -s "$scratch/base.err" "$scratch/new.err"; then
      echo "same-output.sh: $name, seed $seed: the builds differ" >&2
      exit 1
    fi
  done
  echo "$name: same output for seeds 1 to 3 ($(wc -c <"$scratch/new.txt") bytes)"
done
