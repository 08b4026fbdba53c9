#!/usr/bin/env bash
# Builds the UTF-8 check, the literal filter and the byte copy without their SSE2 paths, as a
# machine without SSE2 would (SAKUBUN_PORTABLE_ONLY), and runs their tests: on this machine
# the portable twins of those paths are otherwise never compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-portable
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAKUBUN_PORTABLE_ONLY=ON \
  -DSAKUBUN_BUILD_BENCH=OFF >/dev/null
tests=(byte_range_search_test literal_set_filter_test substitution_sequence_test run_unit_tests)
cmake --build "$build" --target "${tests[@]}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
  -R '^(byte_ranges|literal_set_filter|SubstitutionSequenceTest|find_encoding_fault|split_lines|read_lines|copy_bytes)\.'
