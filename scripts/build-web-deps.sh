#!/usr/bin/env bash
# Builds the libraries the WebAssembly engine links statically, with Debian's
# Emscripten, from Debian's source packages: PCRE2 (8-bit, Unicode, no JIT:
# WebAssembly cannot make machine code) and ICU's common library with a data
# library holding only the items the program uses.
#
# The result is a prefix cached outside the work tree under a key made of the
# package versions, the compiler and the contents of this script and its
# helpers; with the cache warm a run only prints it.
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
readonly script_dir repo_dir
readonly deps_name=build-web-deps
# shellcheck source=scripts/lib/deps-sources.sh
source "$script_dir/lib/deps-sources.sh"
# shellcheck source=scripts/lib/emscripten-env.sh
source "$script_dir/lib/emscripten-env.sh"

# shellcheck disable=SC2034 # read by install_missing_packages, by name
readonly packages=(
  emscripten node-acorn
  dpkg-dev patch xz-utils icu-devtools
  cmake ninja-build make pkg-config python3
)

# Everything that changes what ends up in the prefix.
key_material() {
  printf '%s\n' "$pcre2_package $pcre2_orig_sha256" "$icu_package $icu_orig_sha256 $icu_debian_sha256"
  printf '%s\n' "${icu_data_items[@]}"
  dpkg-query -W -f='${Package} ${Version}\n' emscripten icu-devtools cmake
  (cd "$repo_dir" && find scripts/build-web-deps.sh scripts/web-deps scripts/lib -type f -print0 |
    LC_ALL=C sort -z | xargs -0 sha256sum)
}

build_pcre2() {
  local build=$work/build/pcre2 install=$work/install/pcre2
  emcmake cmake -S "$src/pcre2-$pcre2_version" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$install" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=OFF \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
  cmake --build "$build"
  cmake --install "$build"
  install -D -m 644 "$install/include/pcre2.h" "$stage/include/pcre2.h"
  install -D -m 644 "$install/lib/libpcre2-8.a" "$stage/lib/libpcre2-8.a"
  install -D -m 644 "$src/pcre2-$pcre2_version/LICENCE" "$stage/share/licenses/pcre2/LICENCE"
}

build_icu_common() {
  local build=$work/build/icu host_dir=$work/icu-host
  write_icu_host_dir "$host_dir"
  mkdir -p "$build/lib"
  (
    cd "$build"
    # ICU's config.sub does not know emscripten; a generic wasm32 Linux host
    # gives the plain POSIX settings, which is what Emscripten emulates.
    CC=emcc CXX=em++ AR=emar RANLIB=emranlib CFLAGS=-O2 CXXFLAGS=-O2 \
      "$src/icu/source/configure" --build="$(sh "$src/icu/source/config.guess")" \
      --host=wasm32-unknown-linux-gnu --with-cross-build="$host_dir" --prefix="$work/install/icu" \
      --enable-static --disable-shared --disable-dyload \
      --disable-extras --disable-icuio --disable-layoutex --disable-tools \
      --disable-tests --disable-samples
    make -j "$(nproc)" -C common
  )
  install -D -m 644 "$build/lib/libicuuc.a" "$stage/lib/libicuuc.a"
  mkdir -p "$stage/include/unicode"
  install -m 644 "$src/icu/source/common/unicode/"*.h "$stage/include/unicode/"
  install -D -m 644 "$src/icu/LICENSE" "$stage/share/licenses/icu/LICENSE"
}

build_icu_data() {
  local data=$work/build/icu-data
  package_icu_data "$data" "$data/out/icudt${icu_major}l.dat"
  # genccode has no WebAssembly assembler mode; its C mode names the array
  # after the file, and the common library looks for icudt<major>_dat.
  mkdir -p "$data/c"
  cp "$data/out/icudt${icu_major}l.dat" "$data/c/icudt${icu_major}.dat"
  "$(icu_tool genccode)" -d "$data/c" "$data/c/icudt${icu_major}.dat"
  emcc -O2 -I"$stage/include" -c "$data/c/icudt${icu_major}_dat.c" -o "$data/c/icudt${icu_major}_dat.o"
  emnm "$data/c/icudt${icu_major}_dat.o" | grep -q " [DR] icudt${icu_major}_dat$"
  emar rcs "$stage/lib/libicudata.a" "$data/c/icudt${icu_major}_dat.o"
}

# Links a program against the staged prefix and runs it under Node, so that
# only a prefix that works is cached. The WebAssembly goes inside the script:
# Emscripten's loader would fetch a file beside it with Node's fetch, which
# takes no file path.
smoke_test() {
  local build=$work/build/smoke
  mkdir -p "$build"
  em++ -std=c++20 -O2 -DPCRE2_CODE_UNIT_WIDTH=8 \
    -sSINGLE_FILE -I"$stage/include" "$script_dir/web-deps/smoke.cc" -o "$build/smoke.js" \
    "$stage/lib/libpcre2-8.a" "$stage/lib/libicuuc.a" "$stage/lib/libicudata.a"
  node "$build/smoke.js" | tee "$build/smoke.out"
  grep -qx 'all checks passed' "$build/smoke.out"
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
    (cd "$stage/lib" && stat -c '%s %n' libpcre2-8.a libicuuc.a libicudata.a)
  } >"$stage/BUILD-INFO"
}

install_missing_packages packages
require_matching_icu_tools

cache_parent=${SAKUBUN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/sakubun}
cache_root=$cache_parent/web-deps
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
lock_cache_and_make_work_dir
started=$SECONDS

log "building $key"
if ! sources_present "$sources_dir"; then
  # The Windows build fetches the same source packages.
  run_step download-sources download_sources "$cache_parent/windows-deps/sources"
fi
run_step unpack-sources unpack_sources
run_step pcre2 build_pcre2
run_step icu-common build_icu_common
run_step icu-data build_icu_data
run_step smoke-test smoke_test
write_build_info
cat "$work/data-items.txt" >&2

# The entry appears whole or not at all.
mv -T "$stage" "$entry"
log "built in $((SECONDS - started)) s: $entry"
printf '%s\n' "$entry" >&3
