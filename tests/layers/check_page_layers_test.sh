#!/usr/bin/env bash
# The page's layering check passes on its sources as they are, and fails, naming file and line,
# on a copy where the composed text's view reaches CodeMirror, what the page and the worker send
# each other reaches the page's views, the worker imports a package, and a module stands
# outside every listed folder.
set -euo pipefail
source_root=$1
check="$source_root/scripts/check-page-layers.py"
python3 "$check" "$source_root/web/src"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$source_root/web/src" "$copy/src"
echo 'import { EditorView } from "@codemirror/view";' >>"$copy/src/views/output-view.ts"
echo 'import type { OutputView } from "../views/output-view";' >>"$copy/src/protocol/packed-trace.ts"
echo 'import { readFileSync } from "node:fs";' >>"$copy/src/worker/engine-worker.ts"
echo 'export const stray = 1;' >"$copy/src/stray.ts"
if python3 "$check" "$copy/src" 2>"$copy/said"; then
  echo "the check passed over four breaches" >&2
  exit 1
fi
for expected in 'src/views/output-view.ts:[0-9]*: views imports "@codemirror/view" (@codemirror)' \
                'src/protocol/packed-trace.ts:[0-9]*: protocol imports "../views/output-view" (views)' \
                'src/worker/engine-worker.ts:[0-9]*: worker imports "node:fs"' \
                'src/stray.ts: stands in no folder'; do
  grep -q "$expected" "$copy/said" || { echo "not said: $expected; said:" >&2; cat "$copy/said" >&2; exit 1; }
done
