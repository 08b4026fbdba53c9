#!/usr/bin/env bash
# The layering check passes on the sources as they are, and fails, naming file and line, on a
# copy where a lower library includes a higher one's header, the composition reaches the
# operating system, or the console does outside its seam.
set -euo pipefail
source_root=$1
check="$source_root/scripts/check-layers.py"
python3 "$check" "$source_root/src"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$source_root/src" "$copy/src"
echo '#include "run.h"' >>"$copy/src/generation/expansion.cc"
echo '#include <unistd.h>' >>"$copy/src/composition/composition.cc"
echo '#include <windows.h>' >>"$copy/src/console/run.cc"
echo '#include "composition.h"' >>"$copy/src/bytes/byte_copy.cc"
if python3 "$check" "$copy/src" 2>"$copy/said"; then
  echo "the check passed over four breaches" >&2
  exit 1
fi
for expected in 'src/generation/expansion.cc:[0-9]*: generation includes "run.h" of console' \
                'src/composition/composition.cc:[0-9]*: composition includes the system header <unistd.h>' \
                'src/console/run.cc:[0-9]*: console includes the system header <windows.h>, outside the seam' \
                'src/bytes/byte_copy.cc:[0-9]*: bytes includes "composition.h" of composition'; do
  grep -q "$expected" "$copy/said" || { echo "not said: $expected; said:" >&2; cat "$copy/said" >&2; exit 1; }
done
