"""Japanese building blocks for the benchmark corpora: words, sentence fragments, particles.

Everything here is plain text that is safe in every place the corpora put it: no ":" (it
would split a definition line), no "," (it would split the alternatives), no backslash (it
would start an escape in a replacement), no ASCII digit (a digit right after a group
reference would change its number) and none of the brackets that delimit keys.
"""

KANJI = "花鳥風月山川海空雨雪森林石岩星光影夢春夏秋冬朝昼夜夕道町村家門窓庭池橋駅店声音色形心手足目耳顔髪父母兄姉弟妹友先生学校本紙筆言語歌詩絵茶酒米魚肉菓子"
NAME_KANA = "あいうかきこさしすたちとなのはひまみゆよりろわ"
ENDINGS = ["", "", "", "い", "な", "く", "さ", "しい", "やか", "らか"]
PARTICLES = ["が", "を", "に", "で", "と", "の", "は", "へ", "も", "から", "まで"]
VERBS = ["咲いた", "鳴いた", "歩く", "眠る", "流れる", "光った", "消えた", "揺れる", "笑った", "待つ", "見た", "聞こえる"]

# Fragments from which the frame text is stitched. Each ends where a key may follow.
FRAGMENTS = [
    "今日は", "明日も", "その日の朝", "遠くの町で", "静かな夜に", "窓の外では", "昔から",
    "誰も知らないうちに", "ふと見上げると", "長い坂道の先で", "雨上がりの庭に", "駅前の店で",
    "春の終わりに", "川沿いの道を", "夕暮れの空が", "古い本の中で", "小さな声で", "風が吹くたびに",
    "彼女はそっと", "父は黙って", "子どもたちは", "山の向こうに", "海辺の村では", "冬の間ずっと",
]
ENDS = ["。", "。", "。", "、", "！", "……", "。」", "と思った。", "のだった。", "らしい。"]


def word(rng):
    """A short made-up word: one to three kanji and sometimes a kana ending."""
    stem = "".join(rng.choice(KANJI) for _ in range(rng.randint(1, 3)))
    return stem + rng.choice(ENDINGS)


def kanji_pair(rng):
    return rng.choice(KANJI) + rng.choice(KANJI)


def kana_name(rng):
    return "".join(rng.choice(NAME_KANA) for _ in range(rng.randint(2, 4)))


def filler(rng, low, high):
    """Running Japanese text of `low` to `high` fragments, as in the body of a story."""
    return "".join(rng.choice(FRAGMENTS) for _ in range(rng.randint(low, high)))
