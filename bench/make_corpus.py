#!/usr/bin/env python3
"""Writes the benchmark corpora: one directory per variant, holding the program's three input
files. The corpora depend only on these sources, so they are rebuilt only when a source has
changed since the last build (the hash of the sources is kept beside them)."""

import argparse
import hashlib
import pathlib
import random
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import corpus_key_tables  # noqa: E402
from corpus_shapes import SHAPES  # noqa: E402

WORD_FILE, PHRASE_FILE, FRAME_FILE = "文字列.txt", "構文.txt", "構文２.txt"
STAMP = ".sources-sha256"


def definition_text(table):
    return "".join(f"{key}:{','.join(alternatives)}\n" for key, alternatives in table)


def write_variant(directory, variant):
    directory.mkdir(parents=True, exist_ok=True)
    for name, text in ((WORD_FILE, definition_text(variant.words)),
                       (PHRASE_FILE, definition_text(variant.phrases)),
                       (FRAME_FILE, "".join(line + "\n" for line in variant.frame))):
        (directory / name).write_text(text, encoding="utf-8", newline="\n")


def sources_hash():
    digest = hashlib.sha256()
    for source in sorted(HERE.glob("*.py")):
        # The real-text corpora have their own builder and stamp (real_corpus.py).
        if not source.name.startswith(("test_", "real_")):
            digest.update(source.name.encode() + b"\0" + source.read_bytes())
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=pathlib.Path, default=HERE / "corpus")
    parser.add_argument("--force", action="store_true", help="rebuild even when up to date")
    args = parser.parse_args()

    stamp = args.out / STAMP
    current = sources_hash()
    if not args.force and stamp.exists() and stamp.read_text().strip() == current:
        return
    if args.out.exists():
        for old in args.out.iterdir():
            if old.is_dir() and not old.name.startswith("real-"):
                shutil.rmtree(old)
    args.out.mkdir(parents=True, exist_ok=True)
    for shape, (build, seed) in SHAPES.items():
        for name, variant in build(random.Random(seed)).items():
            write_variant(args.out / name, variant)
            print(f"corpus: wrote {args.out / name}", file=sys.stderr)
    for name in corpus_key_tables.KEY_TABLES:
        corpus_key_tables.write_variant(args.out / name, name)
        print(f"corpus: wrote {args.out / name}", file=sys.stderr)
    stamp.write_text(current + "\n")


if __name__ == "__main__":
    main()
