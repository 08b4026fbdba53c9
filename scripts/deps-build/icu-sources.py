#!/usr/bin/env python3
"""Which of ICU's common sources a set of objects needs, by following symbols through a
static ICU library: the roots are the symbols the objects leave undefined, and each
member of the library that defines one brings the symbols it leaves undefined in turn.

  icu-sources.py LIBICUUC.a OBJECT_OR_ARCHIVE...          the sources, one a line
  icu-sources.py --check LIST LIBICUUC.a OBJECT_OR_ARCHIVE...
      fails, naming them, when LIST (deps-build/icu-common-sources.txt) lacks any

NM names the nm that reads the library (default nm)."""
import os
import subprocess
import sys


def symbols(nm, path):
    """(defined, undefined) symbols of each member of an archive or object file."""
    output = subprocess.run([nm, path], capture_output=True, text=True, check=True).stdout
    members, member = {}, os.path.basename(path)
    for line in output.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            member = line[:-1]
            continue
        fields = line.split()
        defined, undefined = members.setdefault(member, (set(), set()))
        if len(fields) == 3 and fields[1] not in "Uw":
            defined.add(fields[2])
        elif len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
    return members


def source_name(member):
    """putil.ao, putil.o and putil.cpp.obj all stand for putil.cpp."""
    return member.split(".")[0] + ".cpp"


def needed_sources(nm, library, objects):
    members = symbols(nm, library)
    definer = {}
    for member, (defined, _) in members.items():
        for symbol in defined:
            definer.setdefault(symbol, member)
    wanted = [s for path in objects for _, undefined in symbols("nm", path).values()
              for s in undefined if s in definer]
    needed = set()
    while wanted:
        member = definer[wanted.pop()]
        if member not in needed:
            needed.add(member)
            wanted.extend(s for s in members[member][1] if s in definer)
    return sorted({source_name(m) for m in needed})


def main(argv):
    nm = os.environ.get("NM", "nm")
    if argv[:1] == ["--check"]:
        with open(argv[1], encoding="utf-8") as f:
            listed = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        missing = [s for s in needed_sources(nm, argv[2], argv[3:]) if s not in listed]
        if missing:
            print(f"{argv[1]} lacks ICU sources the program needs: {' '.join(missing)}")
            return 1
        print(f"{argv[1]} holds every ICU source the program needs")
        return 0
    print("\n".join(needed_sources(nm, argv[0], argv[1:])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
