#!/usr/bin/env bash
# The archive handed to Windows users, made by cpack from a built tree: what it holds, that
# its guides open right in every Notepad (UTF-8 with a byte-order mark, CR LF, the text of the
# Markdown without the marks a reader could copy by mistake), and that the exe carries the
# project's version and its manifest.
# Usage: windows_package_test.sh CPACK BUILD_DIR WINDRES VERSION SOURCE_DIR WEB_PAGE
set -euo pipefail
cpack=$1 build=$2 windres=$3 version=$4 source=$5 web_page=$6
work=$(mktemp -d /tmp/sakubun_package.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
zip="$work/package/sakubun-$version-windows-x86_64.zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top="$work/unpacked"  # the files stand at the top, with no folder around them

failed=0
fail() { echo "$*"; failed=1; }

listing=$(cd "$work/unpacked" && find . -type f | LC_ALL=C sort)
expected=$(printf "./%s\n" README.ja.txt README.txt sakubun.html \
  examples/flowers/文字列.txt examples/flowers/構文.txt examples/flowers/構文２.txt sakubun.exe |
  LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail $'the archive holds\n'"$listing"$'\nnot\n'"$expected"

for guide in README README.ja; do
  text="$top/$guide.txt"
  [ -f "$text" ] || continue
  [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "$guide.txt does not start with the UTF-8 byte-order mark"
  # Every line ends in CR LF: with the pairs taken out, no CR and no LF is left.
  contents=$(cat "$text"; echo .)
  pairs_removed=${contents//$'\r\n'/}
  [[ "$pairs_removed" != *[$'\r\n']* ]] || fail "$guide.txt has a CR or an LF outside a CR LF pair"
  # The words are the Markdown's; backticks, a heading's #s (or its ■ or □) and spaces aside.
  cmp -s <(tail -c +4 "$text" | tr -d '\r' | sed -E 's/^(■|□) //' | tr -d ' #`') \
    <(tr -d '\r #`' <"$source/$guide.md") || fail "$guide.txt does not hold the text of $guide.md"
  ! grep -q -e '`' -e '^#' "$text" || fail "$guide.txt shows a backtick or a heading's #"
  # An example copied from the guide brings no indentation into a key.
  grep -qx $'【花】:桜,向日葵,桔梗\r' "$text" || fail "an example in $guide.txt is indented"
done

cmp -s "$top/sakubun.exe" "$build/sakubun.exe" || fail "the archive's sakubun.exe is not the one built"
cmp -s "$top/sakubun.html" "$web_page" || fail "the archive's sakubun.html is not the page built"
resources=$("$windres" -i "$top/sakubun.exe" -O rc)
IFS=. read -r major minor patch <<<"$version"
for expected_line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" \
  "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
  'VALUE "ProductName", "sakubun"' 'VALUE "OriginalFilename", "sakubun.exe"' \
  '1 24 /* RT_MANIFEST */' 'level=""asInvoker""' '>true</longPathAware>'; do
  grep -qF "$expected_line" <<<"$resources" || fail "the exe's resources lack: $expected_line"
done
# The program writes through the wide-character API; a code page chosen here would change
# what the system's "ANSI" functions in the libraries it links give.
! grep -q '<activeCodePage' <<<"$resources" || fail "the manifest sets activeCodePage"

[ "$failed" -eq 0 ] && echo "the archive holds the exe, the example and both guides as Notepad reads them"
exit "$failed"
