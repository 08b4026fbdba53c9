#!/usr/bin/env bash
# Builds the engine as one ES module with the WebAssembly inside,
# build-web/engine/sakubun-engine.mjs, with sakubun-engine.d.ts beside it, from the same
# sources as the console program, with Debian's Emscripten and the libraries of
# scripts/build-web-deps.sh. Installs what is missing through apt.
#
# Standard output: the folder of sakubun-engine.mjs, as the last line. Progress goes to
# standard error.
#
#   SAKUBUN_WEB_BUILD_DIR   build folder (default: build-web in the work tree)
set -euo pipefail

exec 3>&1 1>&2

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(dirname "$script_dir")
readonly script_dir repo_dir
readonly deps_name=build-web-engine
# shellcheck source=scripts/lib/deps-sources.sh
source "$script_dir/lib/deps-sources.sh"

# shellcheck disable=SC2034 # read by install_missing_packages, by name
readonly packages=(emscripten node-acorn cmake ninja-build)
install_missing_packages packages
# shellcheck source=scripts/lib/emscripten-env.sh
source "$script_dir/lib/emscripten-env.sh"

deps=$("$script_dir/build-web-deps.sh" | tail -n 1)
build_root=${SAKUBUN_WEB_BUILD_DIR:-$repo_dir/build-web}
build_dir=$build_root/engine-build
output_dir=$build_root/engine

mkdir -p "$build_root"
log "configuring $build_dir against $deps"
emcmake cmake -S "$repo_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSAKUBUN_WEB_DEPS="$deps" -DSAKUBUN_WEB_OUTPUT_DIR="$output_dir" >"$build_root/configure.log" 2>&1 || {
  tail -n 40 "$build_root/configure.log"
  fail "configuring failed"
}
log "building"
cmake --build "$build_dir" --target sakubun-engine -- -j 2
if [ ! -s "$output_dir/sakubun-engine.mjs" ] || [ ! -s "$output_dir/sakubun-engine.d.ts" ]; then
  fail "the build left no sakubun-engine.mjs and .d.ts in $output_dir"
fi
log "built $output_dir/sakubun-engine.mjs ($(stat -c %s "$output_dir/sakubun-engine.mjs") bytes)"
printf '%s\n' "$output_dir" >&3
