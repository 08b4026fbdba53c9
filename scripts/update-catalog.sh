#!/usr/bin/env bash
# Extracts every marked message of the program into po/sakubun.pot and merges the new and
# changed ones into po/ja.po, where a translator then writes their Japanese (a changed message
# comes back marked fuzzy until its translation is checked).
# Usage: scripts/update-catalog.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/catalog-sources.sh
extract_messages po/sakubun.pot
msgmerge --quiet --update --backup=none --no-wrap po/ja.po po/sakubun.pot
echo "po/sakubun.pot and po/ja.po updated" >&2
