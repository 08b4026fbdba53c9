#!/usr/bin/env python3
"""Checks that each library folder under src/ includes only what its rule allows.

Each folder's CMakeLists.txt opens with its rule, "# May use: ...;": the folders named before
the first ";" are those whose headers it may include (its own always). Only a folder whose rule
names operating_system.h reaches the operating system, and only in the files of that seam
(operating_system_*); every other folder includes no system header, and only a folder whose
rule names Emscripten includes its headers. Prints each breach with
its file and line and exits 1; exits 0 when there is none.

    scripts/check-layers.py [SOURCE_ROOT]    (default: the project's src/)
"""
import pathlib
import re
import sys

SYSTEM_HEADERS = re.compile(
    r"(windows|winver|bcrypt|io|unistd|fcntl|dirent)\.h$|^sys/|^(fstream|iostream|thread)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".cc", ".c", ".inc"}


def rule_of(folder):
    lines = []
    for line in (folder / "CMakeLists.txt").read_text(encoding="utf-8").splitlines():
        if not line.startswith("#"):
            break
        lines.append(line.lstrip("# "))
    text = " ".join(lines)
    match = re.match(r"May use:([^;]*);", text)
    if not match:
        raise SystemExit(f"{folder}/CMakeLists.txt: no rule (\"# May use: ...;\") on its first lines")
    return set(re.findall(r"[a-z_]+", match.group(1).lower())), "operating_system.h" in text


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    folders = sorted(p for p in root.iterdir() if (p / "CMakeLists.txt").exists())
    names = {f.name for f in folders}
    home = {}  # header name -> the folder that holds it
    for folder in folders:
        for header in folder.iterdir():
            home.setdefault(header.name, folder.name)
    breaches = []
    for folder in folders:
        words, may_reach_system = rule_of(folder)
        allowed = (words & names) | {folder.name}
        for source in sorted(folder.iterdir()):
            if source.suffix not in SOURCES:
                continue
            seam = may_reach_system and source.name.startswith("operating_system_")
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                where = f"{source.relative_to(root.parent)}:{number}"
                if kind == '"' and home.get(name) and home[name] not in allowed:
                    breaches.append(f"{where}: {folder.name} includes \"{name}\" of {home[name]}, "
                                    f"which its rule does not allow")
                if kind == "<" and name.startswith("emscripten/") and "emscripten" not in words:
                    breaches.append(f"{where}: {folder.name} includes <{name}>, and its rule does not "
                                    f"allow Emscripten")
                elif kind == "<" and SYSTEM_HEADERS.search(name) and not seam:
                    breaches.append(f"{where}: {folder.name} includes the system header <{name}>"
                                    + (", outside the seam operating_system_*" if may_reach_system else
                                       ", and its rule allows no operating system"))
    for breach in breaches:
        print(breach, file=sys.stderr)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
