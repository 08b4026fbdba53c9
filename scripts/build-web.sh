#!/usr/bin/env bash
# Builds the page: the engine as a WebAssembly module (scripts/build-web-engine.sh), then one
# self-contained build-web/sakubun.html that works opened from disk with no network, with
# sakubun-engine.mjs beside it for use under node. Progress goes to standard error; the last
# line of standard output is the path of sakubun.html.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-web-deps.sh
engine_dir=$(scripts/build-web-engine.sh | tail -n 1)
html=$(cd web && node build.mjs "$engine_dir" ../build-web | tail -n 1)
(cd web && npx tsc --noEmit -p . >&2)
echo "$html"
