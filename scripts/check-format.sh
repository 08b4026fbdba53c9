#!/usr/bin/env bash
# Fails when a source file is not as its formatter writes it: clang-format (.clang-format) for
# C and C++, Prettier (.prettierrc.json, pinned by web/package-lock.json) for TypeScript,
# JavaScript and CSS. Only files git tracks are read, so build folders and node_modules never
# count. With --fix it writes them so instead.
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-web-deps.sh

fix=false
[ "${1:-}" = --fix ] && fix=true

mapfile -t cpp < <(git ls-files -- '*.cc' '*.h' '*.c')
# Prettier runs from web/, where it is installed; its paths are relative to that folder.
mapfile -t page < <(git ls-files -- 'web/*.ts' 'web/*.mjs' 'web/*.css' 'bench/*.mjs' | sed 's|^|../|')

if $fix; then
  clang-format -i "${cpp[@]}"
  (cd web && npx --no-install prettier --log-level warn --write "${page[@]}")
  exit 0
fi
status=0
clang-format --dry-run -Werror "${cpp[@]}" || status=1
(cd web && npx --no-install prettier --log-level warn --check "${page[@]}") || status=1
if [ "$status" -ne 0 ]; then
  echo "Some files are not formatted (above): scripts/check-format.sh --fix formats them." >&2
fi
exit "$status"
