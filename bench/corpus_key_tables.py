"""The "keys" corpora: one definition file of many distinct plain keys, most of which stand
in no text, as when a dictionary or a word list is turned into definitions.

In the "words" variants the word file holds the keys, and one phrase uses three of them; in
the "phrases" variants the phrase file holds them, and one frame line uses three. The files
are written line by line: a million keys are never held in memory at once.
"""

WORD_FILE, PHRASE_FILE, FRAME_FILE = "文字列.txt", "構文.txt", "構文２.txt"

# Variant name: (which file holds the keys, how many keys).
KEY_TABLES = {
    "words-100k": ("words", 100_000),
    "words-1m": ("words", 1_000_000),
    "phrases-100k": ("phrases", 100_000),
    "phrases-1m": ("phrases", 1_000_000),
}


def key(i):
    return f"【語{i:06d}】"


def used_keys(count):
    """The keys that the one phrase or frame line holds: the first, one in the middle, the last."""
    return [key(0), key(count // 2), key(count - 1)]


def sentence(count):
    first, middle, last = used_keys(count)
    return f"{first}と{middle}の間に{last}がある"


def files(variant, count=None):
    """Each of the three input files as (name, iterable of lines without their LF); `count`
    overrides the number of keys, for tests."""
    holder, full_count = KEY_TABLES[variant]
    count = count or full_count
    table = (f"{key(i)}:あ,い" for i in range(count))
    if holder == "words":
        return [(WORD_FILE, table), (PHRASE_FILE, [f"〈文〉:{sentence(count)}"]),
                (FRAME_FILE, ["〈文〉"])]
    return [(WORD_FILE, []), (PHRASE_FILE, table), (FRAME_FILE, [sentence(count)])]


def write_variant(directory, variant):
    directory.mkdir(parents=True, exist_ok=True)
    for name, lines in files(variant):
        with open(directory / name, "w", encoding="utf-8", newline="\n") as out:
            for line in lines:
                out.write(line + "\n")
