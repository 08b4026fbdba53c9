#!/usr/bin/env bash
# Makes the Linux locale ja_JP.UTF-8 unless it exists. The tests of a Japanese Windows user run
# Wine in it: Wine takes the user's language from it, and without the locale on the Linux side
# Wine reports Japanese but cannot open files with Japanese names. Debian's locale-gen is not
# used: it ignores its arguments and, without --keep-existing, deletes locales made by localedef.
set -euo pipefail
cd "$(dirname "$0")/.."
if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  exit 0
fi
source scripts/lib/packages.sh
install_packages locales
echo "making the locale ja_JP.UTF-8" >&2
as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
