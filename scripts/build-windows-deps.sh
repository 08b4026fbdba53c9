#!/usr/bin/env bash
# Builds the libraries sakubun.exe links statically, for x86_64 Windows, from
# Debian's source packages: PCRE2 (8-bit, Unicode, JIT) and ICU's common
# library with a data library holding only the items the program uses.
#
# The result is a prefix cached outside the work tree under a key made of the
# package versions, the cross compiler and the contents of this script, its
# helpers and the toolchain file; with the cache warm a run only prints it.
#
# Standard output: the prefix, as the last line. Progress goes to standard
# error; build logs stay in the cache's logs folder, their tail shown on failure.
#
#   SAKUBUN_CACHE_DIR   cache root (default: $XDG_CACHE_HOME/sakubun or ~/.cache/sakubun)
set -euo pipefail

# Only the prefix goes to standard output; everything else goes to standard error.
exec 3>&1 1>&2

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(dirname "$script_dir")
helper_dir=$script_dir/windows-deps
toolchain=$repo_dir/cmake/toolchain-mingw-w64-x86_64.cmake
readonly script_dir repo_dir helper_dir toolchain
readonly deps_name=build-windows-deps
# shellcheck source=scripts/lib/deps-sources.sh
source "$script_dir/lib/deps-sources.sh"

readonly target=x86_64-w64-mingw32

# shellcheck disable=SC2034 # read by install_missing_packages, by name
readonly packages=(
  g++-mingw-w64-x86-64-posix wine
  dpkg-dev patch xz-utils icu-devtools
  cmake ninja-build make pkg-config python3
)

# Everything that changes what ends up in the prefix.
key_material() {
  printf '%s\n' "$pcre2_package $pcre2_orig_sha256" "$icu_package $icu_orig_sha256 $icu_debian_sha256"
  printf '%s\n' "${icu_data_items[@]}"
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    binutils-mingw-w64-x86-64 icu-devtools cmake
  "$target-g++-posix" --version | head -n 1
  (cd "$repo_dir" && find scripts/build-windows-deps.sh scripts/windows-deps \
    scripts/lib/deps-sources.sh cmake/toolchain-mingw-w64-x86_64.cmake -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# shellcheck disable=SC2016,SC1003 # ${...} here belongs to pkg-config, '$a\' to sed
build_pcre2() {
  local build=$work/build/pcre2 install=$work/install/pcre2
  cmake -S "$src/pcre2-$pcre2_version" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$install" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
  cmake --build "$build"
  cmake --install "$build"

  install -D -m 644 "$install/include/pcre2.h" "$stage/include/pcre2.h"
  install -D -m 644 "$install/lib/libpcre2-8.a" "$stage/lib/libpcre2-8.a"
  install -D -m 644 "$src/pcre2-$pcre2_version/LICENCE" "$stage/share/licenses/pcre2/LICENCE"
  # The module names its directory relative to itself, so the cached prefix
  # can move; and PCRE2's CMake build leaves PCRE2_STATIC out of Cflags,
  # without which the header declares every function dllimport.
  mkdir -p "$stage/lib/pkgconfig"
  sed -e 's|^prefix=.*|prefix=${pcfiledir}/../..|' \
    -e 's|^Cflags:.*|Cflags: -I${includedir} -DPCRE2_STATIC|' -e '$a\' \
    "$install/lib/pkgconfig/libpcre2-8.pc" >"$stage/lib/pkgconfig/libpcre2-8.pc"
  grep -qx 'Cflags: -I${includedir} -DPCRE2_STATIC' "$stage/lib/pkgconfig/libpcre2-8.pc"
}

build_icu_common() {
  local build=$work/build/icu host_dir=$work/icu-host
  write_icu_host_dir "$host_dir"
  mkdir -p "$build/lib"
  (
    cd "$build"
    CC=$target-gcc-posix CXX=$target-g++-posix AR=$target-ar RANLIB=$target-ranlib \
      CFLAGS=-O2 CXXFLAGS=-O2 \
      "$src/icu/source/configure" --build="$(sh "$src/icu/source/config.guess")" \
      --host=$target --with-cross-build="$host_dir" --prefix="$entry" \
      --enable-static --disable-shared \
      --disable-extras --disable-icuio --disable-layoutex --disable-tools \
      --disable-tests --disable-samples
    make -j "$(nproc)" -C common
  )
  install -D -m 644 "$build/lib/libsicuuc.a" "$stage/lib/libsicuuc.a"
  mkdir -p "$stage/include/unicode"
  install -m 644 "$src/icu/source/common/unicode/"*.h "$stage/include/unicode/"
  install -D -m 644 "$src/icu/LICENSE" "$stage/share/licenses/icu/LICENSE"
  # There is no DLL to import from: every consumer compiles against the static
  # library. ICU's configure writes such settings at the top of uconfig.h
  # (uconfig.h.prepend); doing the same here means no consumer can forget it.
  {
    printf '%s\n' '/* This ICU is linked statically. */' '#ifndef U_STATIC_IMPLEMENTATION' \
      '#define U_STATIC_IMPLEMENTATION' '#endif' ''
    cat "$src/icu/source/common/unicode/uconfig.h"
  } >"$stage/include/unicode/uconfig.h"
}

build_icu_data() {
  local data=$work/build/icu-data
  local dat=$data/out/icudt${icu_major}l.dat
  package_icu_data "$data" "$dat"
  # The common library finds its data through the symbol icudt<major>_dat.
  "$(icu_tool genccode)" -e "icudt$icu_major" -a gcc-mingw64 -d "$data/out" "$dat"
  "$target-gcc-posix" -c "$data/out/icudt${icu_major}l_dat.S" -o "$data/out/icudt${icu_major}l_dat.o"
  "$target-nm" "$data/out/icudt${icu_major}l_dat.o" | grep -q " D icudt${icu_major}_dat$"
  "$target-ar" rcs "$stage/lib/libsicudt.a" "$data/out/icudt${icu_major}l_dat.o"
}

write_cmake_file() {
  cat >"$stage/sakubun-windows-deps.cmake" <<EOF
# PCRE2 $pcre2_version and ICU $icu_version, static, for x86_64 Windows; written by
# scripts/build-windows-deps.sh. Pass it with the MinGW-w64 toolchain file:
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \\
#         -C <this file> ...
#
# then find_package(ICU REQUIRED COMPONENTS uc data) and
# pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8) find the
# libraries here. Consumers need two compile definitions, and get both without
# asking: U_STATIC_IMPLEMENTATION is defined at the top of the installed
# unicode/uconfig.h, and PCRE2_STATIC is in libpcre2-8.pc's Cflags.
#
# Paths are taken relative to this file, so the prefix may move.

get_filename_component(_sakubun_deps "\${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)

# Read by the toolchain file: the only place libraries, headers and
# pkg-config modules are looked for besides the MinGW-w64 sysroot.
# FORCE: a build directory configured against an older prefix moves to this one.
set(SAKUBUN_WINDOWS_DEPS "\${_sakubun_deps}" CACHE PATH "Prefix of the Windows libraries" FORCE)

# FindICU looks for libicuuc.a and libicudt.a; ICU names its static
# libraries with an s in front, so name them outright.
set(ICU_INCLUDE_DIR "\${_sakubun_deps}/include" CACHE PATH "ICU include directory" FORCE)
set(ICU_UC_LIBRARY_RELEASE "\${_sakubun_deps}/lib/libsicuuc.a"
    CACHE FILEPATH "ICU uc library (release)" FORCE)
set(ICU_DATA_LIBRARY_RELEASE "\${_sakubun_deps}/lib/libsicudt.a"
    CACHE FILEPATH "ICU data library (release)" FORCE)

unset(_sakubun_deps)
EOF
}

# Links a program against the staged prefix the way the project does and runs
# it under Wine, so that only a prefix that works is cached.
smoke_test() {
  local build=$work/build/smoke
  cmake -S "$helper_dir/smoke" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -C "$stage/sakubun-windows-deps.cmake"
  cmake --build "$build" --verbose
  local exe=$build/smoke.exe
  echo "imports of smoke.exe:"
  "$target-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tee "$work/imports.txt"
  [ -s "$work/imports.txt" ]
  # Windows' own DLLs only: no libstdc++, libgcc or winpthread beside the exe.
  if grep -viE '^(kernel32|msvcrt|ucrtbase|advapi32|user32|shell32|ole32|oleaut32|bcrypt|ws2_32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' \
    "$work/imports.txt"; then
    echo "smoke.exe imports a DLL Windows does not ship"
    return 1
  fi
  # The tests' Wine settings and prefix. Wine may start a wineserver that
  # outlives the run; it must not hold the cache lock.
  # shellcheck source=scripts/wine-env.sh
  source "$script_dir/wine-env.sh"
  WINEDLLOVERRIDES='mscoree,mshtml=' wine "$exe" 9>&-
}

write_build_info() {
  {
    echo "key: $key"
    echo
    echo "inputs:"
    key_material
    echo
    echo "ICU data items (bytes):"
    cat "$work/data-items.txt"
    echo
    echo "libraries (bytes):"
    (cd "$stage/lib" && stat -c '%s %n' libpcre2-8.a libsicuuc.a libsicudt.a)
  } >"$stage/BUILD-INFO"
}

install_missing_packages packages
require_matching_icu_tools

cache_root=${SAKUBUN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sakubun}/windows-deps
mkdir -p "$cache_root"
cache_root=$(cd "$cache_root" && pwd)
key=pcre2-$pcre2_version-icu-$icu_version-$(key_material | sha256sum | cut -c 1-16)
entry=$cache_root/$key
sources_dir=$cache_root/sources

finish_if_built() {
  if [ -f "$entry/BUILD-INFO" ]; then
    log "up to date: $entry"
    printf '%s\n' "$entry" >&3
    exit 0
  fi
}
# One build at a time per cache; the one that waited may find its work done.
lock_cache_and_make_work_dir
started=$SECONDS

log "building $key"
if ! sources_present "$sources_dir"; then
  run_step download-sources download_sources
fi
run_step unpack-sources unpack_sources
run_step pcre2 build_pcre2
run_step icu-common build_icu_common
run_step icu-data build_icu_data
write_cmake_file
run_step smoke-test smoke_test
write_build_info
cat "$work/data-items.txt" >&2

# The entry appears whole or not at all.
mv -T "$stage" "$entry"
log "built in $((SECONDS - started)) s: $entry"
printf '%s\n' "$entry" >&3
