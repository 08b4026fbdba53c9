#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on the shipped example.
# The run happens in a scratch copy of examples/, so the example files stay as shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
# Standard output carries the composed text alone, so that it can be redirected to a file:
# whatever installing and building have to say goes to standard error.
scripts/install-deps.sh >&2
cmake --preset native >/dev/null
cmake --build --preset program >&2
example="${1:-examples/flowers}"
workdir="build/example-run"
rm -rf "$workdir"
mkdir -p "$workdir"
cp "$example"/文字列.txt "$example"/構文.txt "$example"/構文２.txt "$workdir"/
cd "$workdir"
../sakubun
