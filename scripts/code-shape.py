#!/usr/bin/env python3
"""The shape of the C++ sources under src/: the largest files, the longest functions and which
library folder includes which.

    scripts/code-shape.py files [COUNT]        the largest files, in lines
    scripts/code-shape.py functions [COUNT]    the longest functions, in lines from the first
                                               line of their signature to their closing brace
    scripts/code-shape.py includes [FOLDER]    folder -> folders whose headers it includes;
                                               with FOLDER, file -> files within that folder

Functions are found by matching braces over the text with comments, strings, character
literals and preprocessor lines taken out: a brace at namespace or class level whose text
before it holds a parameter list opens a function, a constructor's member initializers
included. A lambda counts as part of the function around it.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = {".h", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CONTROL = re.compile(r"^(if|for|while|switch|catch|do|else|try|return)\b")
SCOPE = re.compile(r"\b(namespace|class|struct|union|enum)\b|^extern\s*$")


def source_files():
    return sorted(p for p in (ROOT / "src").rglob("*") if p.suffix in SOURCES)


def blank_out(text):
    """The text with comments, literals and preprocessor lines replaced by spaces, newlines
    kept, so that offsets and line numbers stay as they were."""
    out = list(text)
    i, n = 0, len(text)

    def clear(start, end):
        for k in range(start, end):
            if out[k] != "\n":
                out[k] = " "

    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            end = i
            while end < n and (text[end] != "\n" or text[end - 1] == "\\"):
                end += 1
            clear(i, end)
            i = end
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            clear(i, end)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            clear(i, end)
            i = end
        elif c == "R" and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delimiter = text[i + 2:text.find("(", i + 2)]
            end = text.find(")" + delimiter + '"', i) + len(delimiter) + 2
            clear(i + 1, end)
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and re.match(r"[0-9A-Fa-f]", text[i - 1])
                                             and re.search(r"\b0?[xXbB]?[0-9A-Fa-f']*$", text[max(0, i - 40):i]))):
            end = i + 1
            while end < n and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            clear(i + 1, end)
            i = end + 1
        else:
            i += 1
    return "".join(out)


def matching_brace(code, open_at):
    depth = 0
    for k in range(open_at, len(code)):
        if code[k] == "{":
            depth += 1
        elif code[k] == "}":
            depth -= 1
            if depth == 0:
                return k
    return len(code) - 1


def function_name(header):
    """The qualified name before the parameter list of `header`, or None when it has none."""
    flat = " ".join(header.split())
    match = re.search(r"((?:[A-Za-z_]\w*\s*::\s*)*~?(?:operator\s*(?:\(\)|[^\s(]+)|[A-Za-z_]\w*))\s*\(", flat)
    return match.group(1).replace(" ", "") if match else None


def functions_in(path):
    text = path.read_text(encoding="utf-8")
    code = blank_out(text)
    found = []

    def scan(start, end, owner):
        header_start = start
        k = start
        while k < end:
            c = code[k]
            if c in ";}":
                header_start = k + 1
            elif c == "{":
                header = code[header_start:k].strip()
                close = matching_brace(code, k)
                head = header.split("(")[0]
                if SCOPE.search(head) and "=" not in head:
                    kind = re.search(r"\b(namespace|class|struct|union|enum)\b", head)
                    if not kind or kind.group(1) != "enum":
                        name = re.findall(r"[A-Za-z_]\w*", head.split(":")[0])
                        inner = owner
                        if kind and kind.group(1) in ("class", "struct", "union") and name:
                            inner = f"{owner}{name[-1]}::"
                        scan(k + 1, close, inner)
                    header_start = close + 1
                    k = close + 1
                    continue
                name = function_name(header) if "(" in header and not CONTROL.match(header) else None
                initializer = re.search(r"\)\s*(?:noexcept\s*)?:", header) and re.search(r"[\w>]\s*$", header)
                if initializer:
                    # A member initializer's braces: the header goes on after them.
                    k = close + 1
                    continue
                if name and "=" not in header.split("(")[0]:
                    first = header_start + (len(code[header_start:k]) - len(code[header_start:k].lstrip()))
                    first_line = code.count("\n", 0, first) + 1
                    last_line = code.count("\n", 0, close) + 1
                    found.append((last_line - first_line + 1, f"{owner}{name}", first_line))
                header_start = close + 1
                k = close + 1
                continue
            k += 1

    scan(0, len(code), "")
    return found


def show_files(count):
    sizes = sorted(((len(p.read_text(encoding="utf-8").splitlines()), p) for p in source_files()), reverse=True)
    total = sum(size for size, _ in sizes)
    print(f"{len(sizes)} files, {total} lines")
    for size, path in sizes[:count]:
        print(f"{size:6} {path.relative_to(ROOT)}")


def show_functions(count):
    rows = []
    for path in source_files():
        for length, name, line in functions_in(path):
            rows.append((length, f"{path.relative_to(ROOT)}:{line}", name))
    rows.sort(key=lambda row: (-row[0], row[1]))
    for length, where, name in rows[:count]:
        print(f"{length:6} {name}  {where}")


def show_includes(within):
    files = source_files()
    home = {p.name: p.parent for p in files}
    edges = {}
    for path in files:
        if within and path.parent.name != within:
            continue
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if name not in home:
                continue
            if within:
                if home[name].name == within and name != path.name:
                    edges.setdefault(path.name, set()).add(name)
            elif home[name] != path.parent:
                edges.setdefault(path.parent.name, set()).add(home[name].name)
    for source in sorted(edges):
        print(f"{source} -> {', '.join(sorted(edges[source]))}")


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "files"
    argument = sys.argv[2] if len(sys.argv) > 2 else None
    if what == "files":
        show_files(int(argument or 15))
    elif what == "functions":
        show_functions(int(argument or 20))
    elif what == "includes":
        show_includes(argument)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
