#!/usr/bin/env bash
# Whole runs on texts a careless reader would trip over: NUL bytes and a character of every
# Unicode plane go through keys, words and frame unharmed; every kind of invalid UTF-8, at the
# start, in the middle and at the end of each input file, is named with its byte and offset
# and leaves "出力.txt" created and empty.
# Usage: hostile_text.sh PATH_TO_SAKUBUN
set -uo pipefail

program=$(realpath "$1")
root=$(mktemp -d /tmp/sakubun_hostile_text.XXXXXX)
trap 'rm -rf "$root"' EXIT
cd "$root" || exit 1
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The UTF-8 bytes of a code point, as printf escapes.
utf8() {
  local cp=$1
  if [ "$cp" -lt 128 ]; then
    printf '\\x%02X' "$cp"
  elif [ "$cp" -lt 2048 ]; then
    printf '\\x%02X\\x%02X' $((0xC0 | cp >> 6)) $((0x80 | (cp & 63)))
  elif [ "$cp" -lt 65536 ]; then
    printf '\\x%02X\\x%02X\\x%02X' $((0xE0 | cp >> 12)) $((0x80 | (cp >> 6 & 63))) $((0x80 | (cp & 63)))
  else
    printf '\\x%02X\\x%02X\\x%02X\\x%02X' $((0xF0 | cp >> 18)) $((0x80 | (cp >> 12 & 63))) \
      $((0x80 | (cp >> 6 & 63))) $((0x80 | (cp & 63)))
  fi
}

# --- NUL and every plane -------------------------------------------------------------------
# One character of each of the 17 planes: U+FFFD, then U+x0100 for planes 1 to 16 (the last is
# a private-use character; planes 4 to 13 hold only unassigned code points, which are text all
# the same). The key "\0" is written with a raw NUL.
planes=$(utf8 $((0xFFFD)))
for plane in $(seq 1 16); do planes+=$(utf8 $((plane * 0x10000 + 0x100))); done
mkdir nul_and_planes
(
  cd nul_and_planes || exit 1
  printf "W:${planes}\\x00\n" >文字列.txt
  # Phrase keys in order: P, then the raw NUL, then any character beyond the first plane.
  printf 'P:[W]\n\x00:<nul>\n[\\U00010000-\\U0010FFFF]:@\n' >構文.txt
  printf "\\x00${planes}P${planes}\n" >構文２.txt
  timeout 60 "$program" >stdout 2>stderr
  echo $? >status
)
# What P puts in is open to the later keys: its NUL becomes <nul> and its planes become @.
each_plane=$'\xEF\xBF\xBD'@@@@@@@@@@@@@@@@
expected="<nul>${each_plane}[${each_plane}<nul>]${each_plane}"
printf '%s\n' "$expected" >expected_output
printf '%s\n\n' "$expected" >expected_echo
[ "$(cat nul_and_planes/status)" = 0 ] || fail "NUL and planes: exit $(cat nul_and_planes/status): $(cat nul_and_planes/stderr)"
cmp -s nul_and_planes/出力.txt expected_output || fail "NUL and planes: output differs: $(od -c nul_and_planes/出力.txt | head -5)"
cmp -s nul_and_planes/stdout expected_echo || fail "NUL and planes: echo differs"

# --- Invalid UTF-8 --------------------------------------------------------------------------
# Each class as bytes; the reader reports the first byte of the sequence.
classes=(
  'stray continuation byte:\x80'
  'overlong, two bytes:\xC0\xAF'
  'overlong, three bytes:\xE0\x80\xAF'
  'overlong, four bytes:\xF0\x80\x80\xAF'
  'surrogate:\xED\xA0\x80'
  'beyond U+10FFFF, F4:\xF4\x90\x80\x80'
  'beyond U+10FFFF, F5 to F7:\xF5\x80\x80\x80'
  'byte never used, FE:\xFE'
  'byte never used, FF:\xFF'
  'truncated sequence:\xE3\x81'
)
files=(文字列.txt 構文.txt 構文２.txt)
contents=('W:w\n' 'P:W\n' 'P\n')
# Where the bad bytes go in each file's text, as a byte offset (the text is ASCII).
positions=(start middle end)
runs=0
for class in "${classes[@]}"; do
  name=${class%%:*}
  bytes=${class#*:}
  lead=$(printf '0x%02X' "$(printf "$bytes" | od -An -tu1 | awk '{print $1}')")
  for f in 0 1 2; do
    for position in "${positions[@]}"; do
      dir=$(mktemp -d "$root/utf8.XXXXXX")
      for g in 0 1 2; do printf "${contents[$g]}" >"$dir/${files[$g]}"; done
      text=$(printf "${contents[$f]}")$'\n'
      case $position in
        start) offset=0 ;;
        middle) offset=1 ;;
        end) offset=${#text} ;;
      esac
      { printf '%s' "${text:0:offset}"; printf "$bytes"; printf '%s' "${text:offset}"; } >"$dir/${files[$f]}"
      printf 'the output of an earlier run' >"$dir/出力.txt"
      (cd "$dir" && timeout 60 "$program" >/dev/null 2>stderr)
      status=$?
      runs=$((runs + 1))
      where="$name at the $position of ${files[$f]}"
      [ "$status" -eq 1 ] || fail "$where: exit $status"
      grep -q "^${files[$f]}:.*invalid UTF-8: byte $lead at byte offset $offset " "$dir/stderr" ||
        fail "$where: diagnostic: $(cat "$dir/stderr")"
      [ -f "$dir/出力.txt" ] && [ ! -s "$dir/出力.txt" ] || fail "$where: output file not created empty"
    done
  done
done

echo "NUL and every plane: checked; invalid UTF-8: $runs runs (${#classes[@]} classes x 3 files x 3 positions)"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
