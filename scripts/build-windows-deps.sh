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

readonly target=x86_64-w64-mingw32

# The source packages and what their files must hash to. PCRE2's own Debian
# changes touch only the packaging, so its original tarball is the whole source.
readonly pcre2_version=10.42 pcre2_package=pcre2=10.42-1
readonly pcre2_orig=pcre2_10.42.orig.tar.gz
readonly pcre2_orig_sha256=c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f
readonly icu_version=72.1 icu_major=72 icu_package=icu=72.1-3+deb12u1
readonly icu_orig=icu_72.1.orig.tar.gz
readonly icu_orig_sha256=a2d2d38217092a7ed56635e34467f92f976b370e20182ad325edea6681a71d68
readonly icu_debian=icu_72.1-3+deb12u1.debian.tar.xz
readonly icu_debian_sha256=bd6b27fc0a18f6044a47cd96c7d687720b95e4f592718bf8e34c6391b7753a1d

# The ICU data the program reads. Case mappings, character properties,
# property names and NFC are compiled into the common library itself.
readonly icu_data_items=(
  unames.icu            # character names and name aliases, for \N{...}
  cnvalias.icu          # converter names and aliases, for ucnv_open by name
  ibm-943_P15A-2003.cnv # Windows' Shift_JIS: windows-932, Shift_JIS, MS932, cp932
  euc-jp-2007.cnv       # EUC-JP
)

readonly packages=(
  g++-mingw-w64-x86-64-posix wine
  dpkg-dev patch xz-utils icu-devtools
  cmake ninja-build make pkg-config python3
)

log() { printf 'build-windows-deps: %s\n' "$*" >&2; }
fail() { log "error: $*"; exit 1; }

install_missing_packages() {
  local missing=() package
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return
  log "installing: ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Debian installs some ICU tools in /usr/sbin, which is not on every user's PATH.
icu_tool() {
  local dir
  for dir in /usr/bin /usr/sbin; do
    if [ -x "$dir/$1" ]; then
      printf '%s\n' "$dir/$1"
      return
    fi
  done
  fail "ICU tool $1 not found (package icu-devtools)"
}

# Everything that changes what ends up in the prefix.
key_material() {
  printf '%s\n' "$pcre2_package $pcre2_orig_sha256" "$icu_package $icu_orig_sha256 $icu_debian_sha256"
  printf '%s\n' "${icu_data_items[@]}"
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
    binutils-mingw-w64-x86-64 icu-devtools cmake
  "$target-g++-posix" --version | head -n 1
  (cd "$repo_dir" && find scripts/build-windows-deps.sh scripts/windows-deps \
    cmake/toolchain-mingw-w64-x86_64.cmake -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}

# Runs one step in a subshell with its output in a log file. Its status is
# read after the fact: a function called from an `if` or `||` would run
# without `set -e`.
run_step() {
  local name=$1 start=$SECONDS status
  shift
  local log_file="$logs/$name.log"
  log "$name"
  set +e
  (
    set -e
    "$@"
  ) >"$log_file" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    log "$name failed; the end of $log_file:"
    tail -n 40 "$log_file" >&2
    exit 1
  fi
  log "$name: done in $((SECONDS - start)) s"
}

checksums() {
  printf '%s  %s\n' "$pcre2_orig_sha256" "$pcre2_orig" "$icu_orig_sha256" "$icu_orig" \
    "$icu_debian_sha256" "$icu_debian"
}

# A private apt configuration with deb-src entries for the system's own
# archives: its lists, cache and lock live in the build's work directory, so
# nothing under /etc/apt or /var/lib/apt changes.
write_private_apt_config() {
  local apt_dir=$1 sources_list sources_parts file
  eval "$(apt-config shell sources_list Dir::Etc::sourcelist/f sources_parts Dir::Etc::sourceparts/d)"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  {
    for file in "$sources_list" "$sources_parts"*.list; do
      [ -f "$file" ] && sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file"
    done
    true
  } >"$apt_dir/sources.list"
  for file in "$sources_parts"*.sources; do
    [ -f "$file" ] || continue
    # deb822: every enabled stanza that has binary packages gets its twin for sources.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      {
        enabled = 1; binary = 0; stanza = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
          if (tolower(line) ~ /^types:/) {
            if (line ~ /[: \t]deb([ \t]|$)/) binary = 1
            line = "Types: deb-src"
          }
          stanza = stanza line "\n"
        }
        if (enabled && binary) print stanza
      }' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
  done
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d/";
Dir::State::Lists "$apt_dir/lists/";
Dir::Cache "$apt_dir/cache/";
APT::Sandbox::User "$(id -un)";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
EOF
}

download_sources() {
  local apt_dir=$work/apt download_dir=$work/download
  write_private_apt_config "$apt_dir"
  apt-get -c "$apt_dir/apt.conf" -q update
  mkdir -p "$download_dir"
  (cd "$download_dir" && apt-get -c "$apt_dir/apt.conf" -q source --download-only \
    "$pcre2_package" "$icu_package")
  (cd "$download_dir" && checksums | sha256sum --strict --check)
  mkdir -p "$sources_dir"
  mv "$download_dir/$pcre2_orig" "$download_dir/$icu_orig" "$download_dir/$icu_debian" "$sources_dir/"
}

unpack_sources() {
  (cd "$sources_dir" && checksums | sha256sum --strict --check)
  mkdir -p "$src"
  tar -xzf "$sources_dir/$pcre2_orig" -C "$src"
  tar -xzf "$sources_dir/$icu_orig" -C "$src"
  tar -xJf "$sources_dir/$icu_debian" -C "$src/icu"
  grep -q "define(pcre2_minor, \[${pcre2_version#*.}\])" "$src/pcre2-$pcre2_version/configure.ac"
  grep -q "define U_ICU_VERSION \"$icu_version\"" "$src/icu/source/common/unicode/uvernum.h"
  # Debian's fixes, as in the Linux build's libicu (one is in the common library).
  local patch
  grep -v '^#' "$src/icu/debian/patches/series" | while read -r patch; do
    [ -n "$patch" ] || continue
    echo "applying $patch"
    patch -d "$src/icu" -p1 --forward --fuzz=0 <"$src/icu/debian/patches/$patch"
  done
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

# ICU's cross build wants the build directory of a native ICU for its tools.
# Debian's icu-devtools are those tools, so a directory that only names them
# stands in for it.
# shellcheck disable=SC2016 # $(cross_buildroot) belongs to make
write_icu_host_dir() {
  local host_dir=$1 tool
  mkdir -p "$host_dir/config" "$host_dir/bin"
  for tool in icupkg genccode gencmn pkgdata genrb gencnval makeconv gensprep gennorm2 \
    genbrk gencfu gendict icuinfo; do
    ln -sf "$(icu_tool "$tool")" "$host_dir/bin/$tool"
  done
  printf '%s\n' "CROSS_ICU_VERSION=$icu_version" 'TOOLEXEEXT=' \
    'TOOLBINDIR=$(cross_buildroot)/bin' 'TOOLLIBDIR=/usr/lib' 'INVOKE=' 'PKGDATA_INVOKE=' \
    >"$host_dir/config/icucross.mk"
  : >"$host_dir/config/icucross.inc"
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
  local full=$src/icu/source/data/in/icudt${icu_major}l.dat
  local dat=$data/out/icudt${icu_major}l.dat
  mkdir -p "$data/items" "$data/out"
  printf '%s\n' "${icu_data_items[@]}" >"$data/items.txt"
  "$(icu_tool icupkg)" -d "$data/items" -x "$data/items.txt" "$full"
  "$(icu_tool icupkg)" -s "$data/items" -a "$data/items.txt" new "$dat"
  diff <(LC_ALL=C sort "$data/items.txt") <("$(icu_tool icupkg)" -l "$dat" | LC_ALL=C sort)
  # The common library finds its data through the symbol icudt<major>_dat.
  "$(icu_tool genccode)" -e "icudt$icu_major" -a gcc-mingw64 -d "$data/out" "$dat"
  "$target-gcc-posix" -c "$data/out/icudt${icu_major}l_dat.S" -o "$data/out/icudt${icu_major}l_dat.o"
  "$target-nm" "$data/out/icudt${icu_major}l_dat.o" | grep -q " D icudt${icu_major}_dat$"
  "$target-ar" rcs "$stage/lib/libsicudt.a" "$data/out/icudt${icu_major}l_dat.o"
  local item
  for item in "${icu_data_items[@]}"; do
    printf '%s %s\n' "$(stat -c %s "$data/items/$item")" "$item"
  done >"$work/data-items.txt"
  printf '%s %s\n' "$(stat -c %s "$dat")" "icudt${icu_major}l.dat (the package)" >>"$work/data-items.txt"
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

install_missing_packages
icu_devtools_version=$(dpkg-query -W -f='${Version}' icu-devtools)
[[ $icu_devtools_version == "$icu_version"-* ]] ||
  fail "icu-devtools is $icu_devtools_version; the data tools must match ICU $icu_version"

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
finish_if_built

# One build at a time per cache; the one that waited may find its work done.
exec 9>"$cache_root/.lock"
if ! flock -n 9; then
  log "waiting for another build in $cache_root"
  flock 9
fi
finish_if_built

# Work directories of interrupted runs: nobody else holds the lock.
rm -rf "$cache_root"/tmp.*
work=$(mktemp -d "$cache_root/tmp.XXXXXX")
trap 'rm -rf "$work"' EXIT
logs=$cache_root/logs
rm -rf "$logs"
mkdir -p "$logs"
src=$work/src
stage=$work/prefix
started=$SECONDS

log "building $key"
if ! (cd "$sources_dir" 2>/dev/null && checksums | sha256sum --strict --check --status); then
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
