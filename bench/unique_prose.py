#!/usr/bin/env python3
"""Writes a frame of real Japanese prose in which no line occurs twice: the distinct lines of
the prose that real_corpus.py reads (Debian's Japanese manuals and manual pages), in order,
then each two neighbouring lines joined into one, until the frame holds BYTES bytes of UTF-8.

    unique_prose.py OUT_FILE [BYTES]      (default 20 MB)

The packages it reads are those of `real_corpus.py --packages`; bench/run.sh installs them."""

import sys

import real_corpus


def unique_frame(size):
    distinct = list(dict.fromkeys(real_corpus.prose_lines()))
    seen, frame, total = set(), [], 0
    rounds = [distinct, (a + b for a, b in zip(distinct, distinct[1:]))]
    for lines in rounds:
        for line in lines:
            if line in seen:
                continue
            seen.add(line)
            frame.append(line)
            total += len(line.encode()) + 1
            if total >= size:
                return frame
    sys.exit(f"unique_prose.py: the prose holds only {total} bytes of distinct lines")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    size = int(sys.argv[2]) if len(sys.argv) == 3 else 20_000_000
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as out:
        for line in unique_frame(size):
            out.write(line + "\n")


if __name__ == "__main__":
    main()
