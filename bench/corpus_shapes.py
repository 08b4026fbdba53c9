"""The benchmark corpora: three shapes, each with the variants that show how cost grows.

A variant is a word table, a phrase table and the frame lines. The "keys2" variant of a shape
has twice the phrase keys over the same frame, the "frame2" variant twice the frame lines
over the same keys. To make that possible the frame is written against the doubled set of
phrase keys: in the base variant the keys of the second half are not defined, so they stay
in the output as written, like unfinished keys in a user's frame. The doubled frame starts
with the base frame line for line.
"""

from dataclasses import dataclass

from corpus_kinds import phrase_kind, word_kind
from corpus_text import ENDS, PARTICLES, VERBS, filler, word

LITERAL_WORD_KINDS = ["色", "形", "名", "動", "様", "所", "時", "物", "人", "音"]
LITERAL_PHRASE_KINDS = ["名詞句", "動詞句", "形容句", "副詞句", "場面", "台詞", "情景", "結び"]


@dataclass
class Variant:
    words: list  # [(key, [word, ...])]
    phrases: list  # [(key, [phrase, ...])]
    frame: list  # lines without their LF


class Deck:
    """Deals items in shuffled rounds, so that every item comes once before any comes again.

    Dealing keys this way makes every key occur as soon as there are at least as many
    places as keys, which plain random choice would not guarantee.
    """

    def __init__(self, rng, items):
        self._rng = rng
        self._items = list(items)
        self._round = []

    def deal(self):
        if not self._round:
            self._round = self._items[:]
            self._rng.shuffle(self._round)
        return self._round.pop()


def _frame(rng, lines, occurrences, keys_per_line, fill):
    """Story-like lines with key occurrences between the fragments; a few lines are empty."""
    out = []
    for _ in range(lines):
        if rng.random() < 0.03:
            out.append("")
            continue
        parts = [filler(rng, *fill)]
        for _ in range(rng.choice(keys_per_line)):
            parts.append(occurrences.deal())
            parts.append(filler(rng, *fill))
        parts.append(rng.choice(ENDS))
        out.append("".join(parts))
    return out


class _Occurrences:
    """Deals the text of a key occurrence, key by key in shuffled rounds."""

    def __init__(self, rng, count, text_of):
        self._rng = rng
        self._deck = Deck(rng, range(count))
        self._text_of = text_of

    def deal(self):
        return self._text_of(self._rng, self._deck.deal())


def _variants(name, words, phrases, base_keys, frame, base_lines):
    out = {
        name: Variant(words, phrases[:base_keys], frame[:base_lines]),
        f"{name}-keys2": Variant(words, phrases, frame[:base_lines]),
    }
    if len(frame) > base_lines:
        out[f"{name}-frame2"] = Variant(words, phrases[:base_keys], frame)
    return out


def _literal_words(rng, count, low, high):
    return [(f"【{LITERAL_WORD_KINDS[i % len(LITERAL_WORD_KINDS)]}{i}】",
             [word(rng) for _ in range(rng.randint(low, high))]) for i in range(count)]


def _literal_phrases(rng, count, word_keys, alternatives, slots):
    """Phrase keys like 〈名詞句12〉; each phrase strings word keys together with particles."""
    deck = Deck(rng, word_keys)

    def phrase():
        parts = [deck.deal() + rng.choice(PARTICLES) for _ in range(rng.randint(*slots))]
        return "".join(parts) + rng.choice(VERBS)

    return [(f"〈{LITERAL_PHRASE_KINDS[j % len(LITERAL_PHRASE_KINDS)]}{j}〉",
             [phrase() for _ in range(rng.randint(*alternatives))]) for j in range(count)]


def grammar(rng, word_keys=5000, phrase_keys=500, frame_lines=2000):
    """Many keys, little frame: the cost is in filling phrases. Doubled: the phrase keys."""
    words = _literal_words(rng, word_keys, 2, 10)
    phrases = _literal_phrases(rng, 2 * phrase_keys, [k for k, _ in words], (3, 10), (2, 5))
    occurrences = Deck(rng, [k for k, _ in phrases])
    frame = _frame(rng, frame_lines, occurrences, [1, 2, 3], (1, 2))
    return _variants("grammar", words, phrases, phrase_keys, frame, frame_lines)


def book(rng, word_keys=50, phrase_keys=200, frame_lines=200_000):
    """Few keys, a long frame (about 100 bytes a line): the cost is in rewriting the frame."""
    words = _literal_words(rng, word_keys, 2, 10)
    phrases = _literal_phrases(rng, 2 * phrase_keys, [k for k, _ in words], (3, 10), (1, 3))
    occurrences = Deck(rng, [k for k, _ in phrases])
    frame = _frame(rng, 2 * frame_lines, occurrences, [0, 1, 1, 2, 2], (1, 3))
    return _variants("book", words, phrases, phrase_keys, frame, frame_lines)


def regex(rng, word_keys=200, phrase_keys=200, frame_lines=20_000):
    """Keys with classes, groups, alternation and look-around; replacements use the groups."""
    words = [(word_kind(i).key(i), [word_kind(i).replacement(rng) for _ in range(rng.randint(2, 6))])
             for i in range(word_keys)]
    word_slots = _Occurrences(rng, word_keys, lambda r, i: word_kind(i).occurrence(r, i))

    def phrase(j):
        parts = [word_slots.deal() for _ in range(rng.randint(2, 4))]
        return phrase_kind(j).replacement(rng) + "".join(parts) + rng.choice(VERBS)

    phrases = [(phrase_kind(j).key(j), [phrase(j) for _ in range(rng.randint(3, 6))])
               for j in range(2 * phrase_keys)]
    occurrences = _Occurrences(rng, 2 * phrase_keys, lambda r, j: phrase_kind(j).occurrence(r, j))
    frame = _frame(rng, 2 * frame_lines, occurrences, [1, 1, 2], (1, 2))
    return _variants("regex", words, phrases, phrase_keys, frame, frame_lines)


def prefix(rng, word_keys=50, phrase_keys=200, frame_lines=200_000):
    """A long frame whose phrase keys all share their first characters (〈句0〉 … 〈句199〉), about
    one key every two lines: what a search that wakes on the first byte of every key finds
    everywhere in Japanese text. Doubled: phrase keys that occur nowhere, over the same
    occurrences. Absent: one phrase key that occurs nowhere, what a run costs when nothing is
    to be done."""
    words = _literal_words(rng, word_keys, 2, 10)
    deck = Deck(rng, [k for k, _ in words])

    def phrase():
        return "".join(deck.deal() + rng.choice(PARTICLES) for _ in range(rng.randint(1, 3))) + \
            rng.choice(VERBS)

    phrases = [(f"〈句{j}〉", [phrase() for _ in range(rng.randint(3, 10))])
               for j in range(2 * phrase_keys)]
    occurrences = Deck(rng, [k for k, _ in phrases[:phrase_keys]])
    frame = _frame(rng, frame_lines, occurrences, [0, 1], (2, 5))
    return {
        "prefix": Variant(words, phrases[:phrase_keys], frame),
        "prefix-keys2": Variant(words, phrases, frame),
        # Its one phrase holds every word key, so that the words are all applied as before.
        "prefix-absent": Variant(
            words, [(f"〈句{2 * phrase_keys}〉", ["".join(k + "の" for k, _ in words) + "見た"])], frame),
    }


# Each shape with the seed that makes it; the corpus is the same on every machine.
SHAPES = {"grammar": (grammar, 20261), "book": (book, 20262), "regex": (regex, 20263),
          "prefix": (prefix, 20264)}
