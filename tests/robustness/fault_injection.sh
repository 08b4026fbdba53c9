#!/usr/bin/env bash
# Injects faults into whole runs of the program and checks, for each, the diagnostic, the exit
# status and what "出力.txt" holds afterwards. Prints one table row per case.
# The tests run as root in CI, so every fault here is one that root meets too: devices, pipes,
# closed descriptors, directories and links, never permission bits.
# Usage: fault_injection.sh PATH_TO_SAKUBUN
set -uo pipefail

program=$(realpath "$1")
root=$(mktemp -d /tmp/sakubun_fault_injection.XXXXXX)
trap 'rm -rf "$root"' EXIT

words=文字列.txt
phrases=構文.txt
frame=構文２.txt
output=出力.txt
old_output='the output of an earlier run'

failures=0
row() { printf '%-34s | %-4s | %-62s | %s\n' "$@"; }
row case exit diagnostic "$output afterwards"

# Fresh directory with three valid inputs and an earlier output file; the frame has
# `frame_lines` lines, each of which becomes "line N: filled\n".
setup() {
  local frame_lines="$1"
  dir=$(mktemp -d "$root/case.XXXXXX")
  cd "$dir" || exit 1
  printf 'W:filled\n' >"$words"
  printf 'P:W\n' >"$phrases"
  seq -f 'line %g: P' "$frame_lines" >"$frame"
  printf '%s' "$old_output" >"$output"
}

# What a complete run writes for a frame of `frame_lines` lines.
full_output() { seq -f 'line %g: filled' "$1"; }

# Describes the output file: kept, empty, missing, a directory, a link, or N bytes.
state_of_output() {
  if [ -L "$output" ]; then
    echo "link to $(readlink "$output")"
  elif [ -d "$output" ]; then
    echo "directory, $(find "$output" -mindepth 1 | wc -l) entries"
  elif [ ! -e "$output" ]; then
    echo missing
  elif [ "$(cat "$output")" = "$old_output" ]; then
    echo "untouched (earlier content)"
  elif [ ! -s "$output" ]; then
    echo "created, empty"
  else
    echo "$(wc -l <"$output") lines, $(wc -c <"$output") bytes"
  fi
}

# check NAME EXIT_STATUS EXPECTED_DIAGNOSTIC_PATTERN EXPECTED_STATE_PATTERN [EXTRA_CHECK_RESULT]
check() {
  local name="$1" status="$2" diagnostic_pattern="$3" state_pattern="$4" extra="${5:-ok}"
  local diagnostic state verdict=ok
  diagnostic=$(head -c 400 "$dir/stderr" | tr '\n' ' ')
  state=$(state_of_output)
  [ "$status" -eq 1 ] || verdict="exit status $status, not 1"
  grep -Eq -- "$diagnostic_pattern" "$dir/stderr" || verdict="diagnostic lacks /$diagnostic_pattern/"
  grep -Eq -- "$state_pattern" <<<"$state" || verdict="output file: want /$state_pattern/"
  [ "$extra" = ok ] || verdict="$extra"
  row "$name" "$status" "${diagnostic:0:62}" "$state"
  if [ "$verdict" != ok ]; then
    echo "  FAILED: $verdict" >&2
    echo "  stderr: $(cat "$dir/stderr")" >&2
    failures=$((failures + 1))
  fi
  cd "$root" || exit 1
}

run() { timeout 60 "$program" </dev/null 2>"$dir/stderr"; }

# The output file is a link to a device that is always full: creating and emptying it
# succeeds, every write fails.
setup 3
rm "$output"
ln -s /dev/full "$output"
run >"$dir/stdout"
check "output file on a full device" $? "出力.txt.*No space left on device" "^link to /dev/full$"

# Standard output closed at start: the first echo fails, so no line reaches the file.
setup 3
run >&-
check "standard output closed" $? "standard output.*Bad file descriptor" "^created, empty$"

# Standard output is a device that is always full.
setup 3
run >/dev/full
check "standard output to /dev/full" $? "standard output.*No space left on device" "^created, empty$"

# The reader of the pipe goes away after one byte, with far more than a pipe's buffer to come.
# The file then holds whole lines only, a beginning of the complete output, and fewer lines
# than were echoed before the failure could have been noticed: never the line whose echo
# failed, so never the whole text.
setup 100000
full_output 100000 >"$root/full"
run | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
extra=ok
size=$(wc -c <"$output")
if [ "$size" -ge "$(wc -c <"$root/full")" ]; then
  extra="the whole text reached the file"
elif ! cmp -s -n "$size" "$output" "$root/full"; then
  extra="the file is not a beginning of the complete output"
elif [ "$size" -gt 0 ] && [ "$(tail -c 1 "$output" | od -An -c | tr -d ' ')" != '\n' ]; then
  extra="the file ends inside a line"
fi
check "standard output: pipe closed early" "$status" "standard output.*Broken pipe" \
  "^(created, empty|[0-9]+ lines, [0-9]+ bytes)$" "$extra"

# Every input failure comes before the output file is touched: it keeps its earlier content.
setup 3
rm "$phrases"
mkdir "$phrases"
run >"$dir/stdout"
check "input is a directory" $? "構文\.txt.*Is a directory" "^untouched"

setup 3
rm "$frame"
ln -s "$dir/nowhere.txt" "$frame"
run >"$dir/stdout"
check "input is a dangling symbolic link" $? "構文２\.txt.*No such file or directory" "^untouched"

# The output path is a directory: it cannot be created or emptied, and stays as it was.
setup 3
rm "$output"
mkdir "$output"
run >"$dir/stdout"
check "output path is a directory" $? "出力\.txt.*Is a directory" "^directory, 0 entries$"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
