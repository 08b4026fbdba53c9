#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (the preset fuzz) and fuzzes each in
# turn.
#   scripts/fuzz.sh            20 seconds per target (the test command runs this)
#   scripts/fuzz.sh SECONDS    a longer campaign, e.g. 600
#   scripts/fuzz.sh SECONDS TARGET...   only these targets
# Seeds come from the tests' tables; the growing corpus stays in fuzz/corpus-<target>/.
# Findings (crash-*, timeout-*, oom-*) go to build-fuzz/findings/<target>/ and fail the
# script; replay one with build-fuzz/fuzz/<target> FILE, then keep it in
# fuzz/regressions/<target>/, which the test suite replays.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
targets=(fuzz_key fuzz_replacement fuzz_definitions fuzz_run)
if [ $# -gt 1 ]; then targets=("${@:2}"); fi

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
rm -rf build-fuzz/seeds
python3 -B fuzz/make_seeds.py . build-fuzz/seeds >/dev/null

failed=0
summary=$(printf '%-18s %12s %8s %8s %8s %9s\n' target executions seconds exec/s coverage findings)
for target in "${targets[@]}"; do
  # Absolute paths: a target may change its working directory when it starts.
  corpus="$PWD/fuzz/corpus-$target"
  findings="$PWD/build-fuzz/findings/$target"
  log="$PWD/build-fuzz/findings/$target.log"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "$PWD/build-fuzz/seeds/$target")
  if [ -d "fuzz/regressions/$target" ]; then inputs+=("$PWD/fuzz/regressions/$target"); fi
  # One child process at a time that the parent restarts after a finding, so that one fault
  # does not hide the others; every finding is kept in $findings.
  # -close_fd_mask=3: the program's echo and diagnostics would drown the fuzzer's reports,
  # which still reach standard error.
  status=0
  "$PWD/build-fuzz/fuzz/$target" "${inputs[@]}" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=60 -rss_limit_mb=3072 -max_len=4096 \
    -close_fd_mask=3 -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  last=$(grep -aE '^#[0-9]+: cov:' "$log" | tail -1 || true)
  executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  rate=$(sed -E 's/.*exec\/s ([0-9]+).*/\1/' <<<"$last")
  coverage=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
  # A slow input is reported (slow-unit-*) but is no fault: a runaway key stops at the
  # matching limits, only slower under the sanitizers. A real hang is a timeout-*.
  found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  summary+=$(printf '\n%-18s %12s %8s %8s %8s %9s' "$target" "${executions:-?}" "$seconds" \
    "${rate:-?}" "${coverage:-?}" "$found")
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    echo "$target: $found finding(s), status $status; log: $log" >&2
    grep -aE 'broken property|ERROR: |SUMMARY' "$log" | sort | uniq -c | head -20 >&2 || true
  fi
done
echo "$summary"
exit "$failed"
