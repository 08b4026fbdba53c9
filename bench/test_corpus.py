#!/usr/bin/env python3
"""Checks that the benchmark corpora make the program do the work they claim to measure:
the files parse back into the tables that were meant, every key is a valid pattern that
occurs where it is applied, every replacement fits its key's groups, and the variants of a
shape relate as the timing table assumes. Python's re module serves as the pattern checker;
it accepts the same syntax for everything the corpora use."""

import pathlib
import random
import re
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import corpus_key_tables  # noqa: E402
from corpus_kinds import PHRASE_KINDS, WORD_KINDS  # noqa: E402
from corpus_shapes import SHAPES  # noqa: E402
from make_corpus import FRAME_FILE, PHRASE_FILE, WORD_FILE, write_variant  # noqa: E402


def build(shape):
    function, seed = SHAPES[shape]
    return function(random.Random(seed))


class FullSizeCorpora(unittest.TestCase):
    """Built once at full size: the sizes in the timing table are those of these corpora."""

    @classmethod
    def setUpClass(cls):
        cls.variants = {}
        for shape in SHAPES:
            cls.variants.update(build(shape))

    def test_sizes_are_as_described(self):
        # (variant, word keys, words per key, phrase keys, phrases per key, frame lines)
        cases = [
            ("grammar", 5000, (2, 10), 500, (3, 10), 2000),
            ("grammar-keys2", 5000, (2, 10), 1000, (3, 10), 2000),
            ("book", 50, (2, 10), 200, (3, 10), 200_000),
            ("book-keys2", 50, (2, 10), 400, (3, 10), 200_000),
            ("book-frame2", 50, (2, 10), 200, (3, 10), 400_000),
            ("regex", 200, (2, 6), 200, (3, 6), 20_000),
            ("regex-keys2", 200, (2, 6), 400, (3, 6), 20_000),
            ("regex-frame2", 200, (2, 6), 200, (3, 6), 40_000),
            ("prefix", 50, (2, 10), 200, (3, 10), 200_000),
            ("prefix-keys2", 50, (2, 10), 400, (3, 10), 200_000),
            ("prefix-absent", 50, (2, 10), 1, (1, 1), 200_000),
        ]
        self.assertEqual(sorted(self.variants), sorted(case[0] for case in cases))
        for name, words, word_range, phrases, phrase_range, lines in cases:
            with self.subTest(variant=name):
                v = self.variants[name]
                self.assertEqual((len(v.words), len(v.phrases), len(v.frame)), (words, phrases, lines))
                self.assertTrue(all(word_range[0] <= len(a) <= word_range[1] for _, a in v.words))
                self.assertTrue(all(phrase_range[0] <= len(a) <= phrase_range[1] for _, a in v.phrases))
        for name in ("book", "prefix"):
            frame_bytes = sum(len(line.encode()) + 1 for line in self.variants[name].frame)
            self.assertTrue(18e6 < frame_bytes < 22e6, (name, frame_bytes))

    def test_grammar_phrases_hold_several_word_keys(self):
        for _, phrases in self.variants["grammar"].phrases:
            for phrase in phrases:
                self.assertGreaterEqual(phrase.count("【"), 2, phrase)

    def test_variants_share_what_they_should(self):
        for shape in SHAPES:
            with self.subTest(shape=shape):
                base, keys2 = self.variants[shape], self.variants[f"{shape}-keys2"]
                self.assertEqual(keys2.phrases[:len(base.phrases)], base.phrases)
                self.assertEqual((keys2.words, keys2.frame), (base.words, base.frame))
                frame2 = self.variants.get(f"{shape}-frame2")
                if frame2 is not None:
                    self.assertEqual((frame2.words, frame2.phrases), (base.words, base.phrases))
                    self.assertEqual(frame2.frame[:len(base.frame)], base.frame)

    def test_every_key_is_valid_and_occurs_where_it_is_applied(self):
        # The phrase keys from this one on are meant to occur nowhere in the frame.
        first_absent = {"prefix-keys2": 200, "prefix-absent": 0}
        for name, v in self.variants.items():
            with self.subTest(variant=name):
                phrase_text = "\n".join(p for _, alternatives in v.phrases for p in alternatives)
                frame_text = "\n".join(v.frame)
                for key, _ in v.words:
                    self.assertIsNotNone(re.search(key, phrase_text), key)
                absent_from = first_absent.get(name, len(v.phrases))
                for key, _ in v.phrases[:absent_from]:
                    self.assertIsNotNone(re.search(key, frame_text), key)
                for key, _ in v.phrases[absent_from:]:
                    self.assertIsNone(re.search(key, frame_text), key)

    def test_prefix_keys_share_their_start_and_come_every_other_line(self):
        v = self.variants["prefix"]
        self.assertEqual({key[:2] for key, _ in v.phrases}, {"〈句"})
        occurrences = sum(line.count("〈句") for line in v.frame)
        self.assertTrue(0.4 < occurrences / len(v.frame) < 0.6, occurrences)

    def test_definitions_survive_the_file_format(self):
        # A ":" anywhere or a "," inside an alternative would change the tables the program reads.
        for name, v in self.variants.items():
            with self.subTest(variant=name):
                for key, alternatives in v.words + v.phrases:
                    self.assertNotIn(":", key)
                    self.assertNotIn("\n", key)
                    for alternative in alternatives:
                        self.assertEqual(re.findall("[:,\n]", alternative), [], (key, alternative))
                self.assertEqual([line for line in v.frame if re.search("[\r\n]", line)], [])

    def test_replacements_fit_their_keys(self):
        # A group reference that the key lacks fails m.expand, as it fails in the program.
        # A word must leave no backslash once expanded: it is read as a replacement again.
        for name in ("regex-keys2", "book-keys2", "grammar-keys2"):
            with self.subTest(variant=name):
                v = self.variants[name]
                phrase_text = "\n".join(p for _, alternatives in v.phrases for p in alternatives)
                frame_text = "\n".join(v.frame)
                for key, words in v.words:
                    match = re.search(key, phrase_text)
                    for word in words:
                        self.assertNotIn("\\", match.expand(word), (key, word))
                for key, phrases in v.phrases:
                    match = re.search(key, frame_text)
                    for phrase in phrases:
                        match.expand(phrase)

    def test_regex_keys_use_the_constructs_they_are_meant_to_measure(self):
        keys = "".join(key for key, _ in self.variants["regex"].words + self.variants["regex"].phrases)
        replacements = "".join(a for _, alts in self.variants["regex"].words for a in alts)
        for construct in ("(?P<", "(?=", "(?<=", "|", "\\d", "\\w", "\\s", "[一-龥]", "{1,3}"):
            self.assertIn(construct, keys)
        for reference in ("\\1", "\\g<"):
            self.assertIn(reference, replacements)


class Generation(unittest.TestCase):
    def test_same_seed_gives_same_corpus(self):
        first, second = build("regex"), build("regex")
        self.assertEqual(first, second)

    def test_files_parse_back_into_the_tables(self):
        variant = build("grammar")["grammar"]
        with tempfile.TemporaryDirectory() as directory:
            write_variant(pathlib.Path(directory), variant)
            for file_name, table in ((WORD_FILE, variant.words), (PHRASE_FILE, variant.phrases)):
                data = (pathlib.Path(directory) / file_name).read_bytes().decode("utf-8")
                parsed = [line.split(":") for line in data.split("\n")[:-1]]
                self.assertTrue(all(len(fields) == 2 for fields in parsed))
                self.assertEqual([(k, a.split(",")) for k, a in parsed], [(k, a) for k, a in table])
            frame = (pathlib.Path(directory) / FRAME_FILE).read_bytes().decode("utf-8")
            self.assertEqual(frame, "".join(line + "\n" for line in variant.frame))


class KeyTables(unittest.TestCase):
    """The "keys" corpora: checked on a thousand keys, the full sizes from the table."""

    def test_sizes_are_as_described(self):
        self.assertEqual(corpus_key_tables.KEY_TABLES, {
            "words-100k": ("words", 100_000), "words-1m": ("words", 1_000_000),
            "phrases-100k": ("phrases", 100_000), "phrases-1m": ("phrases", 1_000_000)})
        # Six digits keep a million keys distinct.
        self.assertEqual(corpus_key_tables.key(999_999), "【語999999】")

    def test_distinct_plain_keys_of_which_the_text_uses_three(self):
        count = 1000
        for variant, (holder, _) in corpus_key_tables.KEY_TABLES.items():
            with self.subTest(variant=variant):
                files = {name: list(lines) for name, lines in corpus_key_tables.files(variant, count)}
                table_file = WORD_FILE if holder == "words" else PHRASE_FILE
                parsed = [line.split(":") for line in files[table_file]]
                self.assertTrue(all(len(fields) == 2 and fields[1] == "あ,い" for fields in parsed))
                keys = [fields[0] for fields in parsed]
                self.assertEqual(len(set(keys)), count)
                self.assertEqual([k for k in keys if re.search(r"[.^$*+?{}\[\]\\|()]", k)], [])
                text = files[PHRASE_FILE][0] if holder == "words" else files[FRAME_FILE][0]
                used = [k for k in keys if k in text]
                self.assertEqual(used, corpus_key_tables.used_keys(count))
                if holder == "words":
                    self.assertEqual(files[FRAME_FILE], ["〈文〉"])
                    self.assertTrue(files[PHRASE_FILE][0].startswith("〈文〉:"))
                else:
                    self.assertEqual(files[WORD_FILE], [])


class KeyKinds(unittest.TestCase):
    def test_a_key_matches_only_text_written_for_its_own_number(self):
        numbers = [1, 2, 12, 21, 112, 123]
        for kinds in (WORD_KINDS, PHRASE_KINDS):
            for position, kind in enumerate(kinds):
                rng = random.Random(position)
                for i in numbers:
                    pattern = re.compile(kind.key(i))
                    for j in numbers:
                        # The look-ahead kind may be written so that its key does not match.
                        texts = [kind.occurrence(rng, j) for _ in range(10)]
                        hits = [t for t in texts if pattern.search(t)]
                        with self.subTest(key=kind.key(i), number=j):
                            if i != j:
                                self.assertEqual(hits, [])
                            else:
                                self.assertGreater(len(hits), 0)


if __name__ == "__main__":
    unittest.main()
