#!/usr/bin/env bash
# Times forty word keys that each double the phrase they fill (x, (x), ((x)), ... each
# replaced by \g<0>\g<0>; the phrase 〈文〉:x, the frame 〈文〉): the run must end with the
# "text grew too large" fault at the 28th key, within 4 s and 450 MB of peak memory.
#
#   bench/doubling.sh [-n RUNS]       (default 3; SAKUBUN_BIN to time another build)
#
# Prints, for each run, the wall and CPU time and the peak RSS (/usr/bin/time -v), then the
# medians against the targets. Exits non-zero when a run does not end with that fault.
set -euo pipefail
export LC_ALL=C
script=$(realpath "$0")
cd "$(dirname "$script")/.."
runs=3
while getopts "n:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    h) sed -n '2,9s/^# \{0,1\}//p' "$script"; exit 0 ;;
    *) exit 2 ;;
  esac
done
if [ -z "${SAKUBUN_BIN:-}" ]; then
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAKUBUN_BUILD_TESTS=OFF >/dev/null
  cmake --build build-release --target sakubun >/dev/null
  SAKUBUN_BIN=$PWD/build-release/sakubun
fi
[[ $SAKUBUN_BIN != */* ]] || SAKUBUN_BIN=$(realpath "$SAKUBUN_BIN")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
with open(f"{d}/文字列.txt", "w") as f:
    for depth in range(40):
        f.write("(" * depth + "x" + ")" * depth + ":\\g<0>\\g<0>\n")
open(f"{d}/構文.txt", "w").write("〈文〉:x\n")
open(f"{d}/構文２.txt", "w").write("〈文〉\n")
PY
cd "$dir"
walls=() mibs=()
for ((i = 1; i <= runs; i++)); do
  status=0
  /usr/bin/time -v "$SAKUBUN_BIN" >/dev/null 2>stderr || status=$?
  wall=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + t[k]; print s}' stderr)
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' stderr)
  mib=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' stderr)
  if [ "$status" -ne 1 ] || ! grep -q 'text grew too large (the phrase being filled would reach 134,217,730 bytes' stderr; then
    echo "doubling.sh: run $i did not end with the growth fault (exit $status):" >&2
    grep -v '^\s' stderr | head -3 >&2
    exit 1
  fi
  printf 'run %d: %6.2f s wall, %6.2f s CPU, %5d MiB peak\n' "$i" "$wall" "$cpu" "$mib"
  walls+=("$wall") mibs+=("$mib")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
wall=$(median "${walls[@]}") mib=$(median "${mibs[@]}")
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN {print (v <= limit) ? "pass" : "FAIL"}'; }
printf 'median: %.2f s (target <= 4 s: %s), %d MiB peak (target <= 450 MB = 429 MiB: %s); load %s\n' \
  "$wall" "$(verdict "$wall" 4)" "$mib" "$(verdict "$mib" 429)" "$(cut -d' ' -f1-3 /proc/loadavg)"
