#!/usr/bin/env bash
# Builds the libraries that a foreign target of the project links statically, from Debian's
# source packages: PCRE2 (8-bit, Unicode) and ICU's common library with a data library
# holding only the items the program uses.
#   scripts/build-deps.sh windows   for x86_64 Windows, with Debian's MinGW-w64; PCRE2 with JIT
#   scripts/build-deps.sh web       for WebAssembly, with Debian's Emscripten; PCRE2 without
#                                   JIT (WebAssembly cannot make machine code)
#
# The result is a prefix cached outside the work tree under a key made of the target, the
# package versions, the compilers and the contents of this script and its helpers; with the
# cache warm a run only prints it. Both targets share the cache, its lock and the downloaded
# sources. A prefix is cached only once the smoke program (scripts/deps-smoke/) links against
# it as the project does and passes its checks, under Wine or Node.
#
# Standard output: the prefix, as the last line. Progress goes to standard error; build logs
# stay in the cache's logs folder, their tail shown on failure.
#
#   SAKUBUN_CACHE_DIR   cache root (default: $XDG_CACHE_HOME/sakubun or ~/.cache/sakubun)
set -euo pipefail

# Only the prefix goes to standard output; everything else goes to standard error.
exec 3>&1 1>&2

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(dirname "$script_dir")
readonly script_dir repo_dir
readonly toolchain=$repo_dir/cmake/toolchain-mingw-w64-x86_64.cmake
readonly mingw=x86_64-w64-mingw32
readonly target=${1:-}
readonly deps_name="build-deps $target"
# shellcheck source=scripts/lib/deps-sources.sh
source "$script_dir/lib/deps-sources.sh"
# shellcheck source=scripts/lib/packages.sh
source "$script_dir/lib/packages.sh"

common_packages=(dpkg-dev patch xz-utils icu-devtools cmake ninja-build pkg-config python3)
case $target in
  windows)
    install_packages "${common_packages[@]}" g++-mingw-w64-x86-64-posix wine
    # What the libraries are called, and how CMake reaches the compilers.
    pcre2_lib=libpcre2-8.a icu_uc_lib=libsicuuc.a icu_data_lib=libsicudt.a
    target_cmake() { cmake -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@"; }
    jit=ON
    # What ICU's configure and its MinGW-w64 settings choose for this target.
    icu_definitions=(HAVE_DLOPEN=0 U_HAVE_MMAP=0 U_HAVE_STRTOD_L=0 WINVER=0x0601 _WIN32_WINNT=0x0601)
    icu_options=(-mthreads)
    compiler_versions() {
      dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        binutils-mingw-w64-x86-64
      "$mingw-g++-posix" --version | head -n 1
    }
    ;;
  web)
    install_packages "${common_packages[@]}" emscripten node-acorn
    # shellcheck source=scripts/lib/emscripten-env.sh
    source "$script_dir/lib/emscripten-env.sh"
    pcre2_lib=libpcre2-8.a icu_uc_lib=libicuuc.a icu_data_lib=libicudata.a
    target_cmake() { emcmake cmake "$@"; }
    jit=OFF
    # What ICU's configure and its Linux settings choose for this target, which Emscripten
    # makes look like Linux; no plug-ins, since WebAssembly loads no libraries.
    icu_definitions=(_REENTRANT U_HAVE_ELF_H=1 U_ENABLE_DYLOAD=0 U_HAVE_STRTOD_L=1
      U_HAVE_XLOCALE_H=1 U_HAVE_STRING_VIEW=1)
    icu_options=(-ffunction-sections -fdata-sections)
    compiler_versions() { dpkg-query -W -f='${Package} ${Version}\n' emscripten; }
    ;;
  *) fail "usage: scripts/build-deps.sh windows|web" ;;
esac
require_matching_icu_tools

# Everything that changes what ends up in the prefix.
key_material() {
  echo "$target"
  printf '%s\n' "$pcre2_package $pcre2_orig_sha256" "$icu_package $icu_orig_sha256 $icu_debian_sha256"
  printf '%s\n' "${icu_data_items[@]}"
  dpkg-query -W -f='${Package} ${Version}\n' icu-devtools cmake
  compiler_versions
  (cd "$repo_dir" && find scripts/build-deps.sh scripts/deps-build scripts/deps-smoke scripts/lib cmake/web-deps.cmake \
    cmake/toolchain-mingw-w64-x86_64.cmake -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# Both libraries in one CMake project (scripts/deps-build/) that compiles their sources with the
# settings written there: their own configure steps start the compiler once per check, which
# under Emscripten took longer than all the compiling.
build_libraries() {
  local build=$work/build/libraries
  target_cmake -S "$script_dir/deps-build" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$stage" \
    -DPCRE2_SOURCE_DIR="$src/pcre2-$pcre2_version" -DICU_SOURCE_DIR="$src/icu/source" \
    -DPCRE2_NAME="${pcre2_lib%.a}" -DICU_UC_NAME="${icu_uc_lib%.a}" -DSAKUBUN_JIT="$jit" \
    -DSAKUBUN_ICU_DEFINITIONS="$(IFS=';' && echo "${icu_definitions[*]}")" \
    -DSAKUBUN_ICU_OPTIONS="$(IFS=';' && echo "${icu_options[*]}")"
  cmake --build "$build"
  cmake --install "$build"
  install -D -m 644 "$src/pcre2-$pcre2_version/LICENCE" "$stage/share/licenses/pcre2/LICENCE"
  install -D -m 644 "$src/icu/LICENSE" "$stage/share/licenses/icu/LICENSE"
  [ "$target" = windows ] || return 0
  # The module names its directory relative to itself, so the cached prefix can move; and
  # consumers need PCRE2_STATIC, without which the header declares every function dllimport.
  mkdir -p "$stage/lib/pkgconfig"
  # shellcheck disable=SC2016 # ${...} here belongs to pkg-config
  printf '%s\n' 'prefix=${pcfiledir}/../..' 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' \
    'Name: libpcre2-8' 'Description: PCRE2 - Perl compatible regular expressions C library (2nd API) with 8 bit character support' \
    "Version: $pcre2_version" 'Libs: -L${libdir} -lpcre2-8' 'Cflags: -I${includedir} -DPCRE2_STATIC' \
    >"$stage/lib/pkgconfig/libpcre2-8.pc"
  # There is no DLL to import from: every consumer compiles against the static library.
  # ICU's configure writes such settings at the top of uconfig.h (uconfig.h.prepend); doing
  # the same here means no consumer can forget it.
  {
    printf '%s\n' '/* This ICU is linked statically. */' '#ifndef U_STATIC_IMPLEMENTATION' \
      '#define U_STATIC_IMPLEMENTATION' '#endif' ''
    cat "$src/icu/source/common/unicode/uconfig.h"
  } >"$stage/include/unicode/uconfig.h"
}

# The common library finds its data through the symbol icudt<major>_dat.
build_icu_data() {
  local data=$work/build/icu-data
  local dat=$data/out/icudt${icu_major}l.dat
  package_icu_data "$data" "$dat"
  if [ "$target" = windows ]; then
    "$(icu_tool genccode)" -e "icudt$icu_major" -a gcc-mingw64 -d "$data/out" "$dat"
    "$mingw-gcc-posix" -c "$data/out/icudt${icu_major}l_dat.S" -o "$data/object.o"
    "$mingw-nm" "$data/object.o" | grep -q " D icudt${icu_major}_dat$"
    "$mingw-ar" rcs "$stage/lib/$icu_data_lib" "$data/object.o"
  else
    # genccode has no WebAssembly assembler mode; its C mode names the array after the file.
    mkdir -p "$data/c"
    cp "$dat" "$data/c/icudt${icu_major}.dat"
    "$(icu_tool genccode)" -d "$data/c" "$data/c/icudt${icu_major}.dat"
    emcc -O2 -I"$stage/include" -c "$data/c/icudt${icu_major}_dat.c" -o "$data/object.o"
    emnm "$data/object.o" | grep -q " [DR] icudt${icu_major}_dat$"
    emar rcs "$stage/lib/$icu_data_lib" "$data/object.o"
  fi
}

# For Windows, a file to pass to CMake with -C that points FindICU and pkg-config here.
write_cmake_file() {
  [ "$target" = windows ] || return 0
  cat >"$stage/sakubun-windows-deps.cmake" <<EOF
# PCRE2 $pcre2_version and ICU $icu_version, static, for x86_64 Windows; written by
# scripts/build-deps.sh. Pass it with the MinGW-w64 toolchain file:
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
set(ICU_UC_LIBRARY_RELEASE "\${_sakubun_deps}/lib/$icu_uc_lib"
    CACHE FILEPATH "ICU uc library (release)" FORCE)
set(ICU_DATA_LIBRARY_RELEASE "\${_sakubun_deps}/lib/$icu_data_lib"
    CACHE FILEPATH "ICU data library (release)" FORCE)

unset(_sakubun_deps)
EOF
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
    (cd "$stage/lib" && stat -c '%s %n' "$pcre2_lib" "$icu_uc_lib" "$icu_data_lib")
  } >"$stage/BUILD-INFO"
}

# Links the smoke program against the staged prefix the way the project does and runs it.
smoke_test() {
  local build=$work/build/smoke
  if [ "$target" = web ]; then
    emcmake cmake -S "$script_dir/deps-smoke" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSAKUBUN_WEB_DEPS="$stage"
    cmake --build "$build" --verbose
    node "$build/smoke.js" | tee "$build/smoke.out"
    grep -qx 'all checks passed' "$build/smoke.out"
    return
  fi
  cmake -S "$script_dir/deps-smoke" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -C "$stage/sakubun-windows-deps.cmake"
  cmake --build "$build" --verbose
  local exe=$build/smoke.exe
  echo "imports of smoke.exe:"
  "$mingw-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tee "$work/imports.txt"
  [ -s "$work/imports.txt" ]
  # Windows' own DLLs only: no libstdc++, libgcc or winpthread beside the exe.
  if grep -viE '^(kernel32|msvcrt|ucrtbase|advapi32|user32|shell32|ole32|oleaut32|bcrypt|ws2_32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' \
    "$work/imports.txt"; then
    echo "smoke.exe imports a DLL Windows does not ship"
    return 1
  fi
  # The tests' Wine settings and prefix. Wine may start a wineserver that outlives the run;
  # it must not hold the cache lock.
  # shellcheck source=scripts/wine-env.sh
  source "$script_dir/wine-env.sh"
  WINEDLLOVERRIDES='mscoree,mshtml=' wine "$exe" 9>&-
}

cache_root=${SAKUBUN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sakubun}/deps
mkdir -p "$cache_root"
cache_root=$(cd "$cache_root" && pwd)
key=$target-pcre2-$pcre2_version-icu-$icu_version-$(key_material | sha256sum | cut -c 1-16)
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
run_step libraries build_libraries
run_step icu-data build_icu_data
write_cmake_file
write_build_info
run_step smoke-test smoke_test
cat "$work/data-items.txt" >&2

# The entry appears whole or not at all.
mv -T "$stage" "$entry"
log "built in $((SECONDS - started)) s: $entry"
printf '%s\n' "$entry" >&3
