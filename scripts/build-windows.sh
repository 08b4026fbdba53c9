#!/usr/bin/env bash
# Cross-builds sakubun.exe for 64-bit Windows on this machine with Debian's MinGW-w64, PCRE2
# and ICU built for the target (scripts/build-deps.sh windows, cached outside the work tree),
# through the preset windows. Progress goes to standard error; the last line of standard
# output is the path of the exe.
#   scripts/build-windows.sh          the program
#   scripts/build-windows.sh --all    the program and its tests (run under Wine when built)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
install_packages ccache
SAKUBUN_WINDOWS_DEPS=$(scripts/build-deps.sh windows | tail -n 1)
export SAKUBUN_WINDOWS_DEPS
cmake --preset windows >&2
if [ "${1:-}" = --all ]; then
  cmake --build --preset windows >&2
else
  cmake --build --preset windows-program >&2
fi
echo "$PWD/build-windows/sakubun.exe"
