#!/usr/bin/env python3
"""Writes the real-text corpora: a frame of about 20 MB of Japanese prose that Debian ships
(its manuals and manual pages in Japanese), and grammars whose keys are real words from the
NAIST Japanese dictionary, chosen by how often they occur in that prose (frequency tiers,
fixed seeds), never by how the program searches for them.

    real_corpus.py [--out DIR] [--force]
    real_corpus.py --packages      prints the Debian packages it reads

The inputs are installed Debian packages (bench/run.sh installs them); the corpora are
rebuilt only when this file or the packages' files have changed."""

import argparse
import collections
import gzip
import hashlib
import html.parser
import pathlib
import random
import re
import shutil
import sys

HERE = pathlib.Path(__file__).resolve().parent
PACKAGES = ["debian-reference-ja", "developers-reference-ja", "maint-guide-ja",
            "debian-policy-ja", "manpages-ja", "naist-jdic"]
DICTIONARY = pathlib.Path("/usr/share/chasen/dic/naist-jdic/naist-jdic.dic")
PLAIN_TEXTS = ["/usr/share/debian-reference/debian-reference.ja.txt.gz",
               "/usr/share/developers-reference/ja/developers-reference.txt.gz",
               "/usr/share/doc/maint-guide-ja/maint-guide.ja.txt.gz"]
HTML_TEXTS = "/usr/share/doc/debian-policy/ja/policy.html"
MAN_PAGES = "/usr/share/man/ja"
FRAME_BYTES = 20_000_000
WORD_FILE, PHRASE_FILE, FRAME_FILE = "文字列.txt", "構文.txt", "構文２.txt"
STAMP = ".real-sources-sha256"
SEED = 20261215
CORPORA = ["real-nouns", "real-particles", "real-regex", "real-absent"]


# --- the prose ---------------------------------------------------------------------------

class _TextOf(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.parts, self.skip = [], 0

    def handle_starttag(self, tag, attrs):
        self.skip += tag in ("script", "style")

    def handle_endtag(self, tag):
        self.skip -= tag in ("script", "style") and self.skip > 0
        if tag in ("p", "li", "div", "h1", "h2", "h3", "h4", "pre", "tr", "dt", "dd"):
            self.parts.append("\n")

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


_ROFF_ESCAPE = re.compile(r"\\(?:f(?:\[[^]]*\]|\(..|.)|\(..|\[[^]]*\]|s[-+]?\d|[&|^%:/,c])")


def _man_lines(path):
    """The text lines of a roff manual page, its requests and font changes left out."""
    for line in gzip.open(path, "rt", encoding="utf-8", errors="strict"):
        if line.startswith((".", "'")):
            continue
        line = _ROFF_ESCAPE.sub("", line).replace("\\-", "-").replace("\\e", "\\")
        yield line


def prose_lines():
    """Every non-blank line of the sources, in a fixed order, as written."""
    lines = []

    def take(text_lines):
        for line in text_lines:
            line = line.rstrip()
            if line.strip() and "\x00" not in line:
                lines.append(line)

    for path in PLAIN_TEXTS:
        take(gzip.open(path, "rt", encoding="utf-8").read().split("\n"))
    for path in sorted(pathlib.Path(HTML_TEXTS).glob("*.html")):
        parser = _TextOf()
        parser.feed(path.read_text(encoding="utf-8"))
        take("".join(parser.parts).split("\n"))
    for path in sorted(pathlib.Path(MAN_PAGES).glob("man*/*.gz")):
        try:
            take(list(_man_lines(path)))
        except (UnicodeDecodeError, OSError, EOFError):
            continue  # a page in another encoding or a link: left out
    return lines


def frame_of(lines):
    """The lines over and over, in order, up to FRAME_BYTES."""
    frame, size = [], 0
    while size < FRAME_BYTES:
        for line in lines:
            frame.append(line)
            size += len(line.encode()) + 1
            if size >= FRAME_BYTES:
                break
    return frame


# --- the words ---------------------------------------------------------------------------

_ENTRY = re.compile(r"^\(品詞 \(([^)]*)\)\) \(\(見出し語 \((\S+) \d+\)")
_KANJI_OR_KATAKANA = re.compile(r"[\u30A1-\u30FA\u30FC\u4E00-\u9FFF]")


def dictionary_words():
    """The dictionary's words by part of speech ("名詞 一般" ...), each list sorted."""
    words = collections.defaultdict(set)
    with DICTIONARY.open(encoding="euc_jp", errors="replace") as entries:
        for entry in entries:
            m = _ENTRY.match(entry)
            if m and "\ufffd" not in m.group(2) and m.group(2).isprintable():
                words[m.group(1)].add(m.group(2))
    return {pos: sorted(found) for pos, found in words.items()}


def count_in(lines, words, longest):
    """How often each of `words` occurs in the text: every piece of 1 to `longest` characters
    of the non-ASCII runs of each line, looked up."""
    counts = collections.Counter()
    for line in lines:
        for run in re.findall(r"[^\x00-\x7F]+", line):
            for i in range(len(run)):
                for n in range(1, min(longest, len(run) - i) + 1):
                    piece = run[i:i + n]
                    if piece in words:
                        counts[piece] += 1
    return counts


def tiers(counts, minimum=1):
    """The words that occur at least `minimum` times, most frequent first, cut into three
    tiers: the first 5 %, the next 25 %, the other 70 %."""
    ranked = sorted((w for w, c in counts.items() if c >= minimum), key=lambda w: (-counts[w], w))
    a, b = max(1, len(ranked) // 20), max(2, len(ranked) * 3 // 10)
    return ranked[:a], ranked[a:b], ranked[b:]


def definition_text(table):
    return "".join(f"{key}:{','.join(alternatives)}\n" for key, alternatives in table)


def write(directory, words, phrases, frame):
    directory.mkdir(parents=True, exist_ok=True)
    (directory / WORD_FILE).write_text(definition_text(words), encoding="utf-8", newline="\n")
    (directory / PHRASE_FILE).write_text(definition_text(phrases), encoding="utf-8", newline="\n")
    with (directory / FRAME_FILE).open("w", encoding="utf-8", newline="\n") as out:
        for line in frame:
            out.write(line + "\n")


# --- the grammars ------------------------------------------------------------------------

def nouns_grammar(rng, nouns, counts):
    """300 nouns as phrase keys, 100 from each tier, and 100 more as word keys. A phrase is
    another noun, or two joined by の, the second often a word key."""
    frequent, middling, rare = tiers(counts)
    keys = rng.sample(frequent, 100) + rng.sample(middling, 100) + rng.sample(rare, 100)
    rest = [w for w in frequent + middling + rare if w not in set(keys)]
    word_keys = rng.sample(rest, 100)
    pool = rng.sample(nouns, 2000)
    words = [(k, rng.sample(pool, 3)) for k in word_keys]
    rng.shuffle(keys)

    def phrase():
        first = rng.choice(pool)
        roll = rng.random()
        if roll < 0.4:
            return first
        return f"{first}の{rng.choice(word_keys) if roll < 0.8 else rng.choice(pool)}"

    return words, [(k, [phrase() for _ in range(3)]) for k in keys]


def particles_grammar(rng, short_words, counts):
    """The 20 most frequent short words and punctuation as phrase keys, in an order drawn with
    the seed; each replaced by others of the 40 most frequent."""
    ranked = sorted(short_words, key=lambda w: (-counts[w], w))[:40]
    keys = ranked[:20]
    rng.shuffle(keys)
    return [], [(k, rng.sample([w for w in ranked if w != k], 3)) for k in keys]


def regex_grammar(rng, nouns, counts, ascii_counts):
    """100 regular-expression keys as writers write them: alternations of nouns, nouns with
    optional endings, ASCII words with any case, character classes of one script, nouns
    followed by a particle class, and groups the replacement brings back."""
    frequent, middling, rare = tiers(counts)
    every_tier = frequent + middling + rare

    def noun():
        return rng.choice(rng.choice([frequent, middling, rare]))

    ascii_tiers = tiers(ascii_counts, minimum=2)
    classes = ["[０-９]+", "[0-9]+", "[ァ-ヶー]{3,}", "[ァ-ヶ]ー[ァ-ヶ]", "[一-龥]{4,}",
               "[ぁ-ん]{6}", "第[0-9０-９]+[章節条]", "[０-９0-9]+(年|月|日)", "「[^」]{1,8}」",
               "（[^）]*）", "[Ａ-Ｚａ-ｚ]+", "[ァ-ヶー]+ー", "[〜～]", "\\d+\\.\\d+", "[ぁ-ゖ]{2}か"]
    endings = ["(する|した|して)?", "(さん|たち)?", "(の|な)?", "(です|でした)?",
               "s?", "(化|性|的)?"]
    keys = []
    for _ in range(20):
        keys.append(("(" + "|".join(rng.sample(every_tier, 3)) + ")", False))
    for _ in range(20):
        keys.append((noun() + rng.choice(endings), False))
    for _ in range(15):
        keys.append(("(?i)" + rng.choice(rng.choice(ascii_tiers)), False))
    keys.extend((c, False) for c in classes)
    for _ in range(15):
        keys.append((noun() + "[はがをにでと]", False))
    for _ in range(15):
        keys.append((f"({noun()})({noun()}|{noun()})", True))
    rng.shuffle(keys)
    pool = rng.sample(nouns, 500)

    def phrases(with_group):
        return [("\\1の" if with_group else "") + rng.choice(pool) for _ in range(3)]

    return [], [(key, phrases(group)) for key, group in keys]


def absent_grammar(rng, nouns, counts):
    """One phrase key and one word key that occur nowhere in the prose."""
    absent = [w for w in nouns if counts[w] == 0 and len(w) >= 3]
    key, word = rng.sample(absent, 2)
    return [(word, ["言葉"])], [(key, [f"{word}の話"])]


def build(out):
    lines = prose_lines()
    frame = frame_of(lines)
    unique = sorted(set(lines))
    words = dictionary_words()
    nouns = [w for w in words.get("名詞 一般", []) + words.get("名詞 サ変接続", [])
             if len(w) >= 2 and re.fullmatch("[ァ-ヶー一-龥々][ぁ-ヶー一-龥々]*", w)
             and _KANJI_OR_KATAKANA.search(w)]
    nouns = sorted(set(nouns))
    short = sorted({w for pos, found in words.items() if pos.startswith(("助詞", "助動詞"))
                    for w in found if 1 <= len(w) <= 3 and re.fullmatch(r"[ぁ-ん]+", w)}
                   | set("。、「」（）・"))
    counts = count_in(unique, set(nouns) | set(short), 8)
    noun_counts = collections.Counter({w: counts[w] for w in nouns})
    ascii_counts = collections.Counter(
        w.lower() for line in unique for w in re.findall(r"\b[A-Za-z]{4,}\b", line))
    grammars = {
        "real-nouns": nouns_grammar(random.Random(SEED), nouns, noun_counts),
        "real-particles": particles_grammar(random.Random(SEED + 1), short, counts),
        "real-regex": regex_grammar(random.Random(SEED + 2), nouns, noun_counts, ascii_counts),
        "real-absent": absent_grammar(random.Random(SEED + 3), nouns, noun_counts),
    }
    for name, (word_table, phrase_table) in grammars.items():
        write(out / name, word_table, phrase_table, frame)
        print(f"corpus: wrote {out / name}", file=sys.stderr)
    size = sum(len(line.encode()) + 1 for line in frame)
    print(f"corpus: real frame {len(frame)} lines, {size} bytes, "
          f"{len(unique)} distinct lines", file=sys.stderr)


def sources_hash():
    digest = hashlib.sha256(pathlib.Path(__file__).read_bytes())
    for path in PLAIN_TEXTS + [HTML_TEXTS, MAN_PAGES, str(DICTIONARY)]:
        stat = pathlib.Path(path).stat()
        digest.update(f"{path} {stat.st_size} {stat.st_mtime_ns}\n".encode())
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=pathlib.Path, default=HERE / "corpus")
    parser.add_argument("--force", action="store_true", help="rebuild even when up to date")
    parser.add_argument("--packages", action="store_true", help="print the packages read")
    args = parser.parse_args()
    if args.packages:
        print(" ".join(PACKAGES))
        return
    stamp = args.out / STAMP
    current = sources_hash()
    if not args.force and stamp.exists() and stamp.read_text().strip() == current:
        return
    for name in CORPORA:
        shutil.rmtree(args.out / name, ignore_errors=True)
    args.out.mkdir(parents=True, exist_ok=True)
    build(args.out)
    stamp.write_text(current + "\n")


if __name__ == "__main__":
    main()
