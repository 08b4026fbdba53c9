#!/usr/bin/env python3
"""Checks that each folder of the page's sources imports only what its rule allows.

The rules stand in web/src/layers.txt, one line per folder: "folder: what it may import
(what the folder holds)". A relative import must land in the folder itself or in a folder its
rule names; a bare import must be sakubun-engine or @codemirror/*, and its rule must name it;
"examples" allows the project's example files. Every module sits in a listed folder. Prints each
breach with its file and line and exits 1; exits 0 when there is none.

    scripts/check-page-layers.py [PAGE_SOURCES]    (default: the project's web/src/)
"""
import pathlib
import posixpath
import re
import sys

IMPORT = re.compile(r'(?:\bfrom\s+|\bimport\s*\(?\s*|\brequire\(\s*|@import\s+)"([^"]+)"')
SOURCES = {".ts", ".css"}


def rules_of(root):
    rules = {}
    for line in (root / "layers.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        folder, allowed = line.split(":", 1)
        allowed = re.sub(r"\(.*\)", "", allowed)
        rules[folder.strip()] = {word.strip() for word in allowed.split(",")} - {"none", ""}
    return rules


def target_of(specifier, source, root):
    """What an import reaches: a folder of web/src, "examples", or a bare package's name."""
    if not specifier.startswith("."):
        return "@codemirror" if specifier.startswith("@codemirror/") else specifier
    relative = posixpath.normpath(posixpath.join(source.parent.relative_to(root).as_posix(), specifier))
    parts = relative.split("/")
    if parts[0] != "..":
        return parts[0] if len(parts) > 1 else "web/src itself"
    return "examples" if "examples" in parts else relative


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).parent.parent / "web" / "src")
    rules = rules_of(root)
    breaches = []
    for source in sorted(p for p in root.rglob("*") if p.suffix in SOURCES):
        where = source.relative_to(root.parent)
        folder = source.relative_to(root).parts[0] if len(source.relative_to(root).parts) > 1 else None
        if folder not in rules:
            breaches.append(f"{where}: stands in no folder that web/src/layers.txt lists")
            continue
        allowed = rules[folder] | {folder}
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            for specifier in IMPORT.findall(line):
                target = target_of(specifier, source, root)
                if target not in allowed:
                    breaches.append(f"{where}:{number}: {folder} imports \"{specifier}\" ({target}), "
                                    f"which its rule does not allow")
    for breach in breaches:
        print(breach, file=sys.stderr)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
