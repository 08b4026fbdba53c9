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
            "debian-policy-ja", "manpages-ja", "naist-jdic", "debian-faq-ja", "aptitude-doc-ja",
            "ipadic-common"]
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
# The matrix: texts of four kinds, each alone, times two dictionaries, times seeds. Each
# corpus is real-SHAPE-TEXT-DICTIONARY-SEED.
FAQ_TEXT = "/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz"
HELP_PAGES = "/usr/share/doc/aptitude/html/ja"
IPADIC = "/usr/share/chasen/ipadic"
SHAPES = ["nouns", "particles", "regex", "mixed", "absent"]
MATRIX_SEEDS = [1, 2]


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


def _nonblank(text_lines):
    lines = []
    for line in text_lines:
        line = line.rstrip()
        if line.strip() and "\x00" not in line:
            lines.append(line)
    return lines


def _html_lines(paths):
    lines = []
    for path in paths:
        parser = _TextOf()
        parser.feed(path.read_text(encoding="utf-8"))
        lines += "".join(parser.parts).split("\n")
    return lines


def manual_lines():
    """The manuals and guides: the three plain-text manuals and the policy's HTML pages."""
    lines = []
    for path in PLAIN_TEXTS:
        lines += _nonblank(gzip.open(path, "rt", encoding="utf-8").read().split("\n"))
    return lines + _nonblank(_html_lines(sorted(pathlib.Path(HTML_TEXTS).glob("*.html"))))


def man_page_lines():
    lines = []
    for path in sorted(pathlib.Path(MAN_PAGES).glob("man*/*.gz")):
        try:
            lines += _nonblank(list(_man_lines(path)))
        except (UnicodeDecodeError, OSError, EOFError):
            continue  # a page in another encoding or a link: left out
    return lines


def faq_lines():
    """Questions and answers: the Debian FAQ in Japanese, as plain text."""
    return _nonblank(gzip.open(FAQ_TEXT, "rt", encoding="utf-8").read().split("\n"))


def help_lines():
    """Help pages: aptitude's user manual in Japanese, its HTML pages with tags dropped."""
    return _nonblank(_html_lines(sorted(pathlib.Path(HELP_PAGES).glob("*.html"))))


TEXTS = {"manuals": manual_lines, "manpages": man_page_lines, "faq": faq_lines,
         "help": help_lines}


def prose_lines():
    """Every non-blank line of the manuals and the manual pages, in a fixed order, as written."""
    return manual_lines() + man_page_lines()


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


def _entries_of(paths, encoding):
    words = collections.defaultdict(set)
    for path in paths:
        with open(path, encoding=encoding, errors="replace") as entries:
            for entry in entries:
                m = _ENTRY.match(entry)
                if m and "\ufffd" not in m.group(2) and m.group(2).isprintable():
                    words[m.group(1)].add(m.group(2))
    return {pos: sorted(found) for pos, found in words.items()}


def dictionary_words():
    """The NAIST dictionary's words by part of speech ("名詞 一般" ...), each list sorted."""
    return _entries_of([DICTIONARY], "euc_jp")


def ipadic_words():
    """The IPA dictionary's (ChaSen's, in UTF-8) words by part of speech."""
    return _entries_of(sorted(pathlib.Path(IPADIC).glob("*.dic")), "utf-8")


DICTIONARIES = {"naist": dictionary_words, "ipadic": ipadic_words}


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
    keys = [k for tier in (frequent, middling, rare) for k in rng.sample(tier, min(100, len(tier)))]
    rest = [w for w in frequent + middling + rare if w not in set(keys)]
    if len(keys) < 300:  # a short text: its tiers hold fewer, the others make up the count
        extra = rng.sample(rest, min(300 - len(keys), len(rest) // 2))
        keys += extra
        rest = [w for w in rest if w not in set(extra)]
    word_keys = rng.sample(rest, min(100, len(rest)))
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


def regex_grammar(rng, nouns, counts, ascii_counts, look_around=False):
    """100 regular-expression keys as writers write them: alternations of nouns, nouns with
    optional endings, ASCII words with any case, character classes of one script, nouns
    followed by a particle class, and groups the replacement brings back. With look_around,
    30 of them (in place of some of each other family) look ahead or behind at frequent
    particles and punctuation, stand at a line's start or end, or bring a group back in the
    key itself."""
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
    each = 14 if look_around else 20  # alternations and endings; the others a quarter less
    fewer = 10 if look_around else 15
    for _ in range(each):
        keys.append(("(" + "|".join(rng.sample(every_tier, 3)) + ")", False))
    for _ in range(each):
        keys.append((noun() + rng.choice(endings), False))
    for _ in range(fewer):
        keys.append(("(?i)" + rng.choice(rng.choice(ascii_tiers)), False))
    keys.extend((c, False) for c in (rng.sample(classes, 11) if look_around else classes))
    for _ in range(fewer):
        keys.append((noun() + "[はがをにでと]", False))
    for _ in range(fewer):
        keys.append((f"({noun()})({noun()}|{noun()})", True))
    if look_around:
        particles = ["の", "は", "が", "を", "に", "で", "と", "も"]
        marks = ["、", "。", "「", "」", "（", "）"]
        script = ["[一-龥]+", "[ァ-ヶー]+", "[ぁ-ん]{2,}", "[０-９0-9]+"]
        templates = [
            lambda: (f"{noun()}(?={rng.choice(particles)})", False),
            lambda: (f"(?<={rng.choice(particles)}){noun()}", False),
            lambda: (f"(?<={rng.choice(marks)}){rng.choice(script)}", False),
            lambda: (f"{rng.choice(script)}(?={rng.choice(marks)})", False),
            lambda: (f"(?<={rng.choice(particles)}){rng.choice(script)}", False),
            lambda: (f"^{noun()}", False),
            lambda: (f"{noun()}$", False),
            lambda: (f"^{rng.choice(script)}", False),
            lambda: (f"({noun()})[のと]\\1", True),
            lambda: (f"({rng.choice(script)}){rng.choice(particles)}", True),
        ]
        for k in range(30):
            keys.append(templates[k % len(templates)]())
    rng.shuffle(keys)
    pool = rng.sample(nouns, 500)

    def phrases(with_group):
        return [("\\1の" if with_group else "") + rng.choice(pool) for _ in range(3)]

    return [], [(key, phrases(group)) for key, group in keys]


def mixed_grammar(rng, nouns, counts, ascii_counts, short_words, short_counts):
    """One grammar of the three kinds: 100 noun phrase keys and their 100 word keys, 50
    regular-expression keys with look-around and 10 of the frequent short words, in an
    order drawn with the seed."""
    words, noun_phrases = nouns_grammar(rng, nouns, counts)
    _, regex_phrases = regex_grammar(rng, nouns, counts, ascii_counts, look_around=True)
    _, particle_phrases = particles_grammar(rng, short_words, short_counts)
    phrases = rng.sample(noun_phrases, 100) + rng.sample(regex_phrases, 50) + \
        rng.sample(particle_phrases, 10)
    rng.shuffle(phrases)
    return words, phrases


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


def build_matrix(out):
    """The corpora of every text alone with every dictionary and seed: real-SHAPE-TEXT-DICT-
    SEED. The frame of a text is written once and linked into each of its corpora."""
    dictionaries = {name: read() for name, read in DICTIONARIES.items()}
    frames = out / ".real-frames"
    frames.mkdir(parents=True, exist_ok=True)
    for text, read in TEXTS.items():
        lines = read()
        unique = sorted(set(lines))
        frame_path = frames / f"{text}.txt"
        with frame_path.open("w", encoding="utf-8", newline="\n") as frame_out:
            for line in frame_of(lines):
                frame_out.write(line + "\n")
        ascii_counts = collections.Counter(
            w.lower() for line in unique for w in re.findall(r"\b[A-Za-z]{4,}\b", line))
        for dictionary, words in dictionaries.items():
            nouns = sorted({w for w in words.get("名詞 一般", []) + words.get("名詞 サ変接続", [])
                            if len(w) >= 2 and re.fullmatch("[ァ-ヶー一-龥々][ぁ-ヶー一-龥々]*", w)
                            and _KANJI_OR_KATAKANA.search(w)})
            short = sorted({w for pos, found in words.items()
                            if pos.startswith(("助詞", "助動詞"))
                            for w in found if 1 <= len(w) <= 3 and re.fullmatch(r"[ぁ-ん]+", w)}
                           | set("。、「」（）・"))
            counts = count_in(unique, set(nouns) | set(short), 8)
            noun_counts = collections.Counter({w: counts[w] for w in nouns})
            for seed in MATRIX_SEEDS:
                base = SEED + 1000 * seed
                grammars = {
                    "nouns": nouns_grammar(random.Random(base), nouns, noun_counts),
                    "particles": particles_grammar(random.Random(base + 1), short, counts),
                    "regex": regex_grammar(random.Random(base + 2), nouns, noun_counts,
                                           ascii_counts, look_around=True),
                    "mixed": mixed_grammar(random.Random(base + 4), nouns, noun_counts,
                                           ascii_counts, short, counts),
                    "absent": absent_grammar(random.Random(base + 3), nouns, noun_counts),
                }
                for shape, (word_table, phrase_table) in grammars.items():
                    directory = out / f"real-{shape}-{text}-{dictionary}-{seed}"
                    write(directory, word_table, phrase_table, [])
                    (directory / FRAME_FILE).unlink()
                    (directory / FRAME_FILE).hardlink_to(frame_path)
        size = frame_path.stat().st_size
        print(f"corpus: {text}: {len(lines)} lines ({len(unique)} distinct), frame {size} bytes",
              file=sys.stderr)


def matrix_names():
    return [f"real-{shape}-{text}-{dictionary}-{seed}" for shape in SHAPES for text in TEXTS
            for dictionary in DICTIONARIES for seed in MATRIX_SEEDS]


def sources_hash():
    digest = hashlib.sha256(pathlib.Path(__file__).read_bytes())
    for path in PLAIN_TEXTS + [HTML_TEXTS, MAN_PAGES, str(DICTIONARY), FAQ_TEXT, HELP_PAGES,
                               IPADIC]:
        stat = pathlib.Path(path).stat()
        digest.update(f"{path} {stat.st_size} {stat.st_mtime_ns}\n".encode())
    return digest.hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=pathlib.Path, default=HERE / "corpus")
    parser.add_argument("--force", action="store_true", help="rebuild even when up to date")
    parser.add_argument("--packages", action="store_true", help="print the packages read")
    parser.add_argument("--names", action="store_true",
                        help="print the names of the corpora of every text, dictionary and seed")
    args = parser.parse_args()
    if args.packages:
        print(" ".join(PACKAGES))
        return
    if args.names:
        print(" ".join(matrix_names()))
        return
    stamp = args.out / STAMP
    current = sources_hash()
    if not args.force and stamp.exists() and stamp.read_text().strip() == current:
        return
    for name in CORPORA + matrix_names():
        shutil.rmtree(args.out / name, ignore_errors=True)
    args.out.mkdir(parents=True, exist_ok=True)
    build(args.out)
    build_matrix(args.out)
    stamp.write_text(current + "\n")


if __name__ == "__main__":
    main()
