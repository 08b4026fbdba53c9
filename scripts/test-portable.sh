#!/usr/bin/env bash
# Builds the tests labelled portable (the UTF-8 check, the literal filter, the byte copy and
# the other code with SSE2 paths) without those paths, as a machine without SSE2 would
# (SAKUBUN_PORTABLE_ONLY), and runs them: on this machine the portable twins of those paths
# are otherwise never compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset portable >/dev/null
cmake --build --preset portable
ctest --preset portable -j "$(nproc)"
