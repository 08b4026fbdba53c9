#!/usr/bin/env bash
# Runs the program on hostile inputs and prints one table: for each case the exit status, the
# wall time, the peak resident memory (/usr/bin/time -v), whether the outcome is one the
# program promises, and the start of its diagnostic. Heavy: minutes and gigabytes; not part
# of the test command.
#
#   bench/hostile.sh [PATH_TO_SAKUBUN]     (default: build/sakubun; build it first)
#
# A case passes when the run finishes with the right result or stops with a diagnostic that
# names the fault (and, for a runaway match, the key and the line), within the time limit,
# and its peak memory stays within its inputs' size plus 1 GiB. Exits non-zero when any case
# does not pass.
set -uo pipefail
export LC_ALL=C
script=$(realpath "$0")
cd "$(dirname "$script")/.."
program=$(realpath "${1:-build/sakubun}")
[ -x "$program" ] || { echo "hostile.sh: no program at $program; run scripts/test.sh first" >&2; exit 2; }
# Long enough for every heavy case here on a slow machine; a runaway match must stop sooner.
limit_seconds=120
root=$(mktemp -d /tmp/sakubun_hostile.XXXXXX)
trap 'rm -rf "$root"' EXIT

failures=0
printf '%-44s | %4s | %9s | %9s | %9s | %-4s | %s\n' case exit seconds "peak MiB" "MiB limit" ok diagnostic

# repeat TEXT COUNT: TEXT written COUNT times, without a line ending.
repeat() { head -c "$(( ${#1} * $2 ))" < <(yes "$1" | tr -d '\n'); }

# new_case: a fresh directory for the inputs of one case.
new_case() {
  dir=$(mktemp -d "$root/case.XXXXXX")
  cd "$dir" || exit 1
}

# measure NAME CHECK: runs the program in the current case directory; CHECK is a function
# that gets the exit status and answers 0 when the outcome is the promised one.
measure() {
  local name="$1" check="$2" status seconds rss verdict diagnostic allowed
  # The inputs' size plus 1 GiB, in MiB.
  allowed=$(cat 文字列.txt 構文.txt 構文２.txt | wc -c | awk '{ printf "%.0f", $1 / 1048576 + 1024 }')
  # The limit inside: /usr/bin/time reports the program's memory through timeout, and a
  # runaway program is killed rather than left behind.
  /usr/bin/time -v -o time.txt timeout "$limit_seconds" "$program" >stdout 2>stderr </dev/null
  status=$?
  seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt |
    awk -F: '{ t = 0; for (i = 1; i <= NF; i++) t = t * 60 + $i; printf "%.2f", t }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt | awk '{ printf "%.0f", $1 / 1024 }')
  if [ "$status" -eq 124 ]; then
    verdict=no
    seconds=">$limit_seconds"
  elif "$check" "$status" && [ "${rss:-0}" -le "$allowed" ]; then
    verdict=yes
  else
    verdict=no
  fi
  [ "$verdict" = yes ] || failures=$((failures + 1))
  diagnostic=$(head -c 300 stderr | tr '\n' ' ' | tr -s ' ')
  printf '%-44s | %4s | %9s | %9s | %9s | %-4s | %s\n' "$name" "$status" "${seconds:-?}" "${rss:-?}" \
    "$allowed" "$verdict" "${diagnostic:0:90}"
  cd "$root" || exit 1
  rm -rf "$dir"
}

# --- A key of 100,000 nested groups: refused as too deep, never a stack overflow.
nesting_refused() { [ "$1" -eq 1 ] && grep -q 'nest' stderr && [ ! -s 出力.txt ]; }
new_case
: >文字列.txt
{ repeat '(' 100000; printf 'a'; repeat ')' 100000; printf ':x\n'; } >構文.txt
printf 'a\n' >構文２.txt
measure "key of 100,000 nested groups" nesting_refused

# --- Catastrophic backtracking on a line of 100,000 "a". Either the right answer or a
# diagnostic that names the key and the line; never a wrong "no match" after giving up,
# never hours. Each case, separated by tabs: key, frame line, the line the key rightly gives.
right_or_diagnosed() {
  if [ "$1" -eq 0 ]; then
    [ "$(cat 出力.txt)" = "$expected" ]
  else
    [ "$1" -eq 1 ] && grep -Fq "\"$key\"" stderr && grep -q '^構文２.txt:1:' stderr
  fi
}
a_line=$(repeat a 100000)
x_line=$(repeat X 100000)
tab=$'\t'
backtracking_cases=(
  # No match: the key needs a character the line lacks.
  "(a*)*b${tab}$a_line${tab}$a_line"
  "(a+)+b${tab}$a_line${tab}$a_line"
  "(a|a)*b${tab}$a_line${tab}$a_line"
  "(a|aa)*c${tab}$a_line${tab}$a_line"
  # No match, and no single character the engine could look for first.
  "(a*)*[^a\n]${tab}$a_line${tab}$a_line"
  "(a|a)*[^a\n]${tab}$a_line${tab}$a_line"
  "(.*a){12}[bc]${tab}$a_line${tab}$a_line"
  # Each start position scans to the end of the line before the second branch matches:
  # quadratic, or exponential inside the group.
  "a*b|a${tab}$a_line${tab}$x_line"
  "(a|a)*b|a${tab}$a_line${tab}$x_line"
  # What the key needs is there, but only before every start position that backtracks.
  "(a*)*b${tab}b$a_line${tab}X$a_line"
  "a(a*)*b${tab}b$a_line${tab}b$a_line"
  "a(a|a)*b${tab}b$a_line${tab}b$a_line"
)
for case in "${backtracking_cases[@]}"; do
  IFS=$tab read -r key line expected <<<"$case"
  new_case
  : >文字列.txt
  printf '%s:X\n' "$key" >構文.txt
  printf '%s\n' "$line" >構文２.txt
  text=${line:0:1}
  [ "$text" = a ] && text="100,000 a" || text="b + 100,000 a"
  measure "«$key» on $text" right_or_diagnosed
done

# --- A group repeated once per character of a long line: the backtracking state grows with
# the line, through the JIT stack and then the interpreter's heap, until a limit stops it.
for size in 1000000 10000000; do
  key='(x|y)*'
  expected=QQ  # the whole line, then the empty match at its end
  new_case
  : >文字列.txt
  printf '%s:Q\n' "$key" >構文.txt
  repeat x "$size" >構文２.txt
  measure "«$key» on a line of $((size / 1000000)) MB" right_or_diagnosed
done

# --- Every search of a long line stays within the engine's limits, but each starts after the
# last match and runs to the end of the line: the scan of the whole line is quadratic.
key='a*b|a'
expected=$(repeat X 1000000)
new_case
: >文字列.txt
printf '%s:X\n' "$key" >構文.txt
repeat a 1000000 >構文２.txt
measure "«$key» on a line of 1,000,000 a" right_or_diagnosed

# --- A single line of 100 MB (no line ending), with one phrase key at its end; then the same
# line with a key that matches every character.
line_size=100000000
one_key_at_end() { [ "$1" -eq 0 ] && [ "$(wc -c <出力.txt)" -eq $((line_size - 1 + 6)) ] && [ "$(tail -c 6 出力.txt)" = filled ]; }
new_case
: >文字列.txt
printf 'P:filled\n' >構文.txt
{ repeat x $((line_size - 1)); printf 'P'; } >構文２.txt
measure "100 MB line, one match at its end" one_key_at_end

every_character() { [ "$1" -eq 0 ] && [ "$(wc -c <出力.txt)" -eq $((2 * line_size)) ] && [ "$(head -c 4 出力.txt)" = yzyz ]; }
new_case
: >文字列.txt
printf 'x:yz\n' >構文.txt
repeat x "$line_size" >構文２.txt
measure "100 MB line, 100,000,000 matches" every_character

# --- 1,000,000 definition lines: as word keys (each applied to the phrase), as phrase keys
# (each applied to the frame line), and one key defined 1,000,000 times (the last one counts).
million=1000000
words_applied() { [ "$1" -eq 0 ] && [ "$(cat 出力.txt)" = "v1 v$million" ]; }
new_case
# The "#" ends each key, so that no key matches inside another.
seq "$million" | awk '{ print "w" $1 "#:v" $1 }' >文字列.txt
printf 'P:w1# w%d#\n' "$million" >構文.txt
printf 'P\n' >構文２.txt
measure "1,000,000 word definition lines" words_applied

phrases_applied() { [ "$1" -eq 0 ] && [ "$(cat 出力.txt)" = "v1 v$million" ]; }
new_case
: >文字列.txt
seq "$million" | awk '{ print "p" $1 "#:v" $1 }' >構文.txt
printf 'p1# p%d#\n' "$million" >構文２.txt
measure "1,000,000 phrase definition lines" phrases_applied

last_definition_counts() { [ "$1" -eq 0 ] && [ "$(cat 出力.txt)" = "v$million" ]; }
new_case
: >文字列.txt
seq "$million" | awk '{ print "P:v" $1 }' >構文.txt
printf 'P\n' >構文２.txt
measure "one key defined 1,000,000 times" last_definition_counts

# --- Keys whose replacements copy their match twice (x:\g<0>\g<0>, (x):\g<0>\g<0>, ...): each
# doubles the text, forty of them would make a phrase of 2^40 bytes. The growth limit stops
# the run with a diagnostic that names the key, the text and the size.
doubling_keys() {  # COUNT: the keys x, (x), ((x)), ... each replaced by itself twice
  local depth
  for ((depth = 0; depth < $1; depth++)); do
    printf '%s:\\g<0>\\g<0>\n' "$(repeat '(' "$depth")x$(repeat ')' "$depth")"
  done
}
growth_refused() {
  [ "$1" -eq 1 ] && grep -q "text grew too large (the $text_built would reach" stderr &&
    grep -Fq "\"$key\"" stderr && grep -q "^$place:" stderr && [ ! -s 出力.txt ]
}
new_case
doubling_keys 40 >文字列.txt
printf 'P:x\n' >構文.txt
printf 'P\n' >構文２.txt
# Words may add 128 MiB: the phrase of 2^27 bytes passes, the 28th key would double it again.
key="$(repeat '(' 27)x$(repeat ')' 27)" text_built="phrase being filled" place=構文.txt
measure "40 word keys doubling a phrase" growth_refused

new_case
: >文字列.txt
doubling_keys 40 >構文.txt
printf 'x\n' >構文２.txt
key="$(repeat '(' 27)x$(repeat ')' 27)" text_built="line being rewritten" place=構文２.txt
measure "40 phrase keys doubling a frame line" growth_refused

# Three phrases, each to be filled to 64 MiB: the limit holds for all phrases together, since
# every expansion is kept for the whole run; the third runs out at its second key.
new_case
doubling_keys 26 >文字列.txt
printf 'A:x\nB:x\nC:x\n' >構文.txt
printf 'ABC\n' >構文２.txt
key="(x)" text_built="phrase being filled" place=構文.txt
measure "three phrases filled to 64 MiB each" growth_refused

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) did not pass" >&2
  exit 1
fi
