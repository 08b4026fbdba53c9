#!/usr/bin/env bash
# Builds the engine module and the console program, then runs the module's tests under Node
# (tests/engine_module/*.test.mjs): they compare it with the console program on the same inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
engine_dir=$(scripts/build-web-engine.sh | tail -n 1)
cmake --preset native >/dev/null
cmake --build --preset program
SAKUBUN_WEB_ENGINE_DIR=$engine_dir SAKUBUN_PROGRAM=$PWD/build/sakubun \
  node --test tests/engine_module/*.test.mjs
