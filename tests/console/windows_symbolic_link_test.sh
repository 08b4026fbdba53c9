#!/usr/bin/env bash
# The Windows program under Wine, with "出力.txt" a symbolic link to the word file. Wine makes
# no symbolic links of its own, so the host makes this one; Wine opens files through it as
# Windows does through its own links, and the program must see that the output is an input.
# Usage: windows_symbolic_link_test.sh PATH_TO_SAKUBUN_EXE PATH_TO_WINE_RUN
set -euo pipefail
program=$(realpath "$1")
wine_run=$(realpath "$2")
dir=$(mktemp -d /tmp/sakubun_windows_link.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'W:w\n' >文字列.txt
printf 'P:W\n' >構文.txt
printf 'P\n' >構文２.txt
ln -s 文字列.txt 出力.txt

status=0
"$wine_run" "$program" >stdout 2>stderr || status=$?
expected=$'出力.txt: error: is the same file as 文字列.txt (a link to it); writing it would destroy the input, so nothing was done\r'
failed=0
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; failed=1; }
[ "$(cat stderr)" = "$expected" ] || { echo "standard error:"; cat -A stderr; failed=1; }
[ ! -s stdout ] || { echo "standard output not empty"; failed=1; }
[ -L 出力.txt ] || { echo "出力.txt is no longer a link"; failed=1; }
[ "$(cat 文字列.txt)" = "W:w" ] || { echo "the word file changed"; failed=1; }
[ "$failed" -eq 0 ] && echo "refused, exit 1, link and word file untouched"
exit "$failed"
