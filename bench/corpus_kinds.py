"""The kinds of regular-expression key in the "regex" corpus.

Each kind gives, for key number i: the key as written in a definition file, a piece of text
in which that key matches (with the context its look-around needs), and a replacement that
uses the key's groups. The number i stands right before a closing bracket or a fixed
separator, so key 1 never matches the text written for key 12.
"""

from dataclasses import dataclass
from typing import Callable

from corpus_text import KANJI, PARTICLES, kana_name, kanji_pair, word


@dataclass(frozen=True)
class Kind:
    key: Callable[[int], str]
    occurrence: Callable[[object, int], str]  # (rng, i) -> text the key matches
    replacement: Callable[[object], str]  # rng -> replacement text


def _p(rng):
    return rng.choice(PARTICLES)


# Word keys: they stand in phrases, each occurrence followed by a particle.
WORD_KINDS = [
    Kind(lambda i: f"【(色|形){i}】",
         lambda rng, i: f"【{rng.choice('色形')}{i}】{_p(rng)}",
         lambda rng: f"\\1の{word(rng)}"),
    Kind(lambda i: f"【名(\\d+)-{i}】",
         lambda rng, i: f"【名{rng.randint(1, 99)}-{i}】{_p(rng)}",
         lambda rng: f"{word(rng)}\\1"),
    Kind(lambda i: f"【(?P<k>[一-龥]{{2}})語{i}】",
         lambda rng, i: f"【{kanji_pair(rng)}語{i}】{_p(rng)}",
         lambda rng: f"\\g<k>の{word(rng)}"),
    Kind(lambda i: f"【副{i}】(?=[をにがはの])",
         lambda rng, i: f"【副{i}】{rng.choice('をにがはの')}",
         lambda rng: word(rng)),
    Kind(lambda i: f"(?<=は)【状{i}】",
         lambda rng, i: f"は【状{i}】{_p(rng)}",
         lambda rng: word(rng)),
    Kind(lambda i: f"【動{i}(る|た)?】",
         lambda rng, i: f"【動{i}{rng.choice(['る', 'た', ''])}】{_p(rng)}",
         lambda rng: f"{word(rng)}\\1"),
    Kind(lambda i: f"【(?P<a>\\w)(?P<b>\\w)対{i}】",
         lambda rng, i: f"【{kanji_pair(rng)}対{i}】{_p(rng)}",
         lambda rng: f"\\g<b>\\g<a>{word(rng)}"),
    Kind(lambda i: f"【数{i}\\s*(\\d{{1,3}})】",
         lambda rng, i: f"【数{i} {rng.randint(1, 999)}】{_p(rng)}",
         lambda rng: f"\\1個の{word(rng)}"),
]

# Phrase keys: they stand in the frame text. The replacement is the lead of a phrase; the
# word keys of the phrase follow it, so every group reference is followed by a kana.
PHRASE_KINDS = [
    Kind(lambda i: f"〈(名詞|動詞)句{i}〉",
         lambda rng, i: f"〈{rng.choice(['名詞', '動詞'])}句{i}〉",
         lambda rng: "\\1の"),
    Kind(lambda i: f"〈(?P<n>[一-龥]{{2}})です{i}〉",
         lambda rng, i: f"〈{kanji_pair(rng)}です{i}〉",
         lambda rng: "\\g<n>さんが"),
    # One time in five the look-ahead fails and the key stays in the text, as written.
    Kind(lambda i: f"〈場面{i}〉(?=。)",
         lambda rng, i: f"〈場面{i}〉" + ("、" if rng.random() < 0.2 else "。"),
         lambda rng: ""),
    Kind(lambda i: f"(?<=「)〈台詞{i}〉",
         lambda rng, i: f"「〈台詞{i}〉」",
         lambda rng: ""),
    Kind(lambda i: f"〈(?P<who>[あ-ん]{{1,4}})の話{i}〉",
         lambda rng, i: f"〈{kana_name(rng)}の話{i}〉",
         lambda rng: "\\g<who>が"),
    Kind(lambda i: f"〈時{i}-(\\d{{1,2}})時〉",
         lambda rng, i: f"〈時{i}-{rng.randint(1, 12)}時〉",
         lambda rng: "\\1時に"),
    Kind(lambda i: f"〈(上|下|左|右)(\\w)側{i}〉",
         lambda rng, i: f"〈{rng.choice('上下左右')}{rng.choice(KANJI)}側{i}〉",
         lambda rng: "\\2\\1の"),
    Kind(lambda i: f"〈(春|夏|秋|冬)の(朝|夜)\\s*{i}〉",
         lambda rng, i: f"〈{rng.choice('春夏秋冬')}の{rng.choice('朝夜')}{rng.choice(['', ' '])}{i}〉",
         lambda rng: "\\2の\\1に"),
]


def word_kind(i):
    return WORD_KINDS[i % len(WORD_KINDS)]


def phrase_kind(i):
    return PHRASE_KINDS[i % len(PHRASE_KINDS)]
