#!/usr/bin/env bash
# Checks po/ja.po against the code: every message the program can write, extracted afresh,
# has a Japanese translation that is neither missing, fuzzy nor empty (msgcmp), and the
# catalog compiles with its placeholders matching the English ones (msgfmt --check).
# Usage: scripts/check-catalog.sh [CATALOG]   (po/ja.po when none is given)
# Exit status 0 when all is well; 1 with what is wrong and how to fix it on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
catalog="${1:-po/ja.po}"
source scripts/catalog-sources.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

extract_messages "$work/sakubun.pot" 2>"$work/xgettext.log" || {
  cat "$work/xgettext.log" >&2
  echo "check-catalog: FAILED: the messages could not be extracted from src/" >&2
  exit 1
}
failed=0
# msgcmp names each message of the .pot that the catalog lacks; without --use-fuzzy and
# --use-untranslated, an entry that is fuzzy or empty counts as lacking.
if ! msgcmp "$catalog" "$work/sakubun.pot" 2>"$work/msgcmp.log"; then
  sed 's/^/  /' "$work/msgcmp.log" >&2
  # msgcmp names a missing message only by a line of the temporary .pot: show its text.
  sed -n "s|^$work/sakubun.pot:\([0-9]*\): this message is used but not defined.*|\1|p" \
    "$work/msgcmp.log" | while read -r line; do
    awk -v at="$line" 'NR <= at && /^msgid / { id = $0 } NR == at { print id }' \
      "$work/sakubun.pot" | sed "s|^|  missing from $catalog: |" >&2
  done
  echo "check-catalog: FAILED: $catalog lacks a translation of a message in the code, or has" \
    "one marked fuzzy or left empty (above). Run scripts/update-catalog.sh, then translate" \
    "or review the entries it names." >&2
  failed=1
fi
if ! msgfmt --check --statistics -o /dev/null "$catalog" 2>"$work/msgfmt.log"; then
  sed 's/^/  /' "$work/msgfmt.log" >&2
  echo "check-catalog: FAILED: $catalog does not compile or a translation's placeholders" \
    "differ from its English (above)." >&2
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  exit 1
fi
messages=$(($(grep -c '^msgid ' "$work/sakubun.pot") - 1))  # less the header
echo "check-catalog: ok: $catalog translates all $messages messages extracted from src/ and" \
  "compiles with every placeholder in place ($(cat "$work/msgfmt.log"))"
