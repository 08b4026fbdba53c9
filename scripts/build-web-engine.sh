#!/usr/bin/env bash
# Builds the engine as one ES module with the WebAssembly inside,
# build-web/engine/sakubun-engine.mjs, with sakubun-engine.d.ts beside it, from the same
# sources as the console program, with Debian's Emscripten and the libraries of
# scripts/build-deps.sh web, through the preset web. Installs what is missing through apt.
#
# Standard output: the folder of sakubun-engine.mjs, as the last line. Progress goes to
# standard error.
set -euo pipefail

exec 3>&1 1>&2

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(dirname "$script_dir")
readonly script_dir repo_dir
readonly deps_name=build-web-engine
# shellcheck source=scripts/lib/deps-sources.sh
source "$script_dir/lib/deps-sources.sh"
# shellcheck source=scripts/lib/packages.sh
source "$script_dir/lib/packages.sh"

install_packages emscripten node-acorn cmake ninja-build ccache
# shellcheck source=scripts/lib/emscripten-env.sh
source "$script_dir/lib/emscripten-env.sh"

SAKUBUN_WEB_DEPS=$("$script_dir/build-deps.sh" web | tail -n 1)
export SAKUBUN_WEB_DEPS
build_root=$repo_dir/build-web
output_dir=$build_root/engine

mkdir -p "$build_root"
log "configuring the preset web against $SAKUBUN_WEB_DEPS"
(cd "$repo_dir" && emcmake cmake --preset web) >"$build_root/configure.log" 2>&1 || {
  tail -n 40 "$build_root/configure.log"
  fail "configuring failed"
}
log "building"
(cd "$repo_dir" && cmake --build --preset web)
if [ ! -s "$output_dir/sakubun-engine.mjs" ] || [ ! -s "$output_dir/sakubun-engine.d.ts" ]; then
  fail "the build left no sakubun-engine.mjs and .d.ts in $output_dir"
fi
log "built $output_dir/sakubun-engine.mjs ($(stat -c %s "$output_dir/sakubun-engine.mjs") bytes)"
printf '%s\n' "$output_dir" >&3
