#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the string tables of the tests.

Usage: make_seeds.py SOURCE_ROOT OUTPUT_DIR
Each target gets OUTPUT_DIR/<target>/ with one file per input, named by its hash, in the
input format that the target's header comment describes.
"""
import hashlib
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)')
SIMPLE = {'n': b'\n', 't': b'\t', 'r': b'\r', 'f': b'\f', 'v': b'\v', 'a': b'\a', 'b': b'\b',
          '\\': b'\\', '"': b'"', "'": b"'", '?': b'?'}


def decode(body):
    """The bytes of a C++ narrow string literal (UTF-8 source)."""
    out = bytearray()
    pos = 0
    for match in ESCAPE.finditer(body):
        out += body[pos:match.start()].encode()
        code = match.group(1)
        if code[0] == 'x':
            out.append(int(code[1:], 16) & 0xFF)
        elif code[0] in 'uU':
            out += chr(int(code[1:], 16)).encode('utf-8', 'surrogatepass')
        elif code[0] in '01234567':
            out.append(int(code, 8) & 0xFF)
        else:
            out += SIMPLE.get(code, code.encode())
        pos = match.end()
    out += body[pos:].encode()
    return bytes(out)


def rows(path):
    """The string literals of every line that opens a table row, '{"...'."""
    for line in path.read_text(encoding='utf-8').splitlines():
        if line.lstrip().startswith('{"'):
            yield [decode(body) for body in LITERAL.findall(line)]


def key_and_text(root):
    engine_tests = [root / 'tests' / folder for folder in ('syntax', 'substitution', 'expansion')]
    for path in sorted(p for folder in engine_tests for p in folder.glob('*.cc')):
        for literals in rows(path):
            key = literals[0]
            text = literals[2] if len(literals) >= 3 else b''
            if b'\n' not in key:
                yield key, (literals[1] if len(literals) >= 2 else b''), text


def seeds(root):
    corpus = {'fuzz_key': set(), 'fuzz_replacement': set(), 'fuzz_definitions': set(),
              'fuzz_run': set()}
    for key, replacement, text in key_and_text(root):
        corpus['fuzz_key'].add(key + b'\n' + text)
        corpus['fuzz_replacement'].add(key + b'\n' + replacement)
        # The same substitution as a whole run: the key as a phrase key, the replacement as
        # its one phrase, the text as the frame.
        if b':' not in key and not set(replacement) & set(b',\n:\r'):
            corpus['fuzz_run'].add(b'\xff' + key + b':' + replacement + b'\n\xff' + text)
    for name in ('input_lines_test.cc', 'definition_file_test.cc'):
        for literals in rows(root / 'tests' / 'composition' / name):
            # The first literal of a row names the case; the rest are the file's text.
            corpus['fuzz_definitions'].add(b''.join(literals[1:]))
    end_to_end = (root / 'tests' / 'console' / 'end_to_end_test.cc').read_text(encoding='utf-8')
    call = re.compile(r'write_inputs\(\s*' + r'\s*,\s*'.join([LITERAL.pattern] * 3) + r'\s*\)')
    for match in call.finditer(end_to_end):
        corpus['fuzz_run'].add(b'\xff'.join(decode(body) for body in match.groups()))
    return corpus


def main():
    root, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for target, inputs in seeds(root).items():
        directory = output / target
        directory.mkdir(parents=True, exist_ok=True)
        for data in inputs:
            (directory / hashlib.sha1(data).hexdigest()).write_bytes(data)
        print(f'{target}: {len(inputs)} seeds')


if __name__ == '__main__':
    main()
