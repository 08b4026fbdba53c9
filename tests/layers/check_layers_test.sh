#!/usr/bin/env bash
# The layering check passes on the sources as they are, and fails, naming file and line, on a
# copy where a lower library includes a higher one's header (the key syntax one of the
# substitution's among them), the composition reaches the operating system, or the console
# does outside its seam.
set -euo pipefail
source_root=$1
check="$source_root/scripts/check-layers.py"
python3 "$check" "$source_root/src"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$source_root/src" "$copy/src"
echo '#include "run.h"' >>"$copy/src/expansion/expansion.cc"
echo '#include <unistd.h>' >>"$copy/src/composition/composition.cc"
echo '#include <windows.h>' >>"$copy/src/console/run.cc"
echo '#include "composition.h"' >>"$copy/src/bytes/byte_copy.cc"
echo '#include "substitution.h"' >>"$copy/src/syntax/key_parser.cc"
if python3 "$check" "$copy/src" 2>"$copy/said"; then
  echo "the check passed over five breaches" >&2
  exit 1
fi
for expected in 'src/expansion/expansion.cc:[0-9]*: expansion includes "run.h" of console' \
                'src/composition/composition.cc:[0-9]*: composition includes the system header <unistd.h>' \
                'src/console/run.cc:[0-9]*: console includes the system header <windows.h>, outside the seam' \
                'src/bytes/byte_copy.cc:[0-9]*: bytes includes "composition.h" of composition' \
                'src/syntax/key_parser.cc:[0-9]*: syntax includes "substitution.h" of substitution'; do
  grep -q "$expected" "$copy/said" || { echo "not said: $expected; said:" >&2; cat "$copy/said" >&2; exit 1; }
done
