#!/usr/bin/env bash
# Cross-builds sakubun.exe for 64-bit Windows on this machine with Debian's MinGW-w64, PCRE2
# and ICU built for the target (scripts/build-windows-deps.sh, cached outside the work tree).
# Progress goes to standard error; the last line of standard output is the path of the exe.
#   scripts/build-windows.sh          the program
#   scripts/build-windows.sh --all    the program and its tests (run under Wine when built)
set -euo pipefail
cd "$(dirname "$0")/.."
deps=$(scripts/build-windows-deps.sh | tail -n 1)
build=build-windows
# -O2 as in the Linux build: GCC 12's -O3 gives false alarms of -Wrestrict and
# -Wmaybe-uninitialized inside std::string.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DSAKUBUN_WINDOWS_DEPS="$deps" -DSAKUBUN_BUILD_BENCH=OFF >&2
if [ "${1:-}" = --all ]; then
  cmake --build "$build" >&2
else
  cmake --build "$build" --target sakubun >&2
fi
echo "$PWD/$build/sakubun.exe"
