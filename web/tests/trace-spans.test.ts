// Cutting a composed line into pieces by the trace's spans: every unit of the line lands in
// exactly one piece, with the phrase and word that the trace gives it.
import assert from "node:assert/strict";
import { test } from "node:test";
import type { LineTrace } from "sakubun-engine";
import { linePieces } from "../src/views/trace-spans";

const cases: {
  name: string;
  line: string;
  trace: LineTrace;
  pieces: [string, number | null, number | null][];
}[] = [
  {
    name: "no spans: the frame's own text",
    line: "abc\n",
    trace: { spans: [] },
    pieces: [["abc", null, null]],
  },
  {
    name: "a phrase with a word inside, frame text around",
    line: "<春の桜>!\n",
    trace: { spans: [{ phrase: 0, start: 1, end: 4, words: [{ word: 1, start: 3, end: 4 }] }] },
    pieces: [
      ["<", null, null],
      ["春の", 0, null],
      ["桜", 0, 1],
      [">!", null, null],
    ],
  },
  {
    // A later key rewrote the middle of an earlier phrase: the earlier one comes in two pieces.
    name: "a phrase split by a later one, words at the edges, a line without its line feed",
    line: "ab𠮷cd",
    trace: {
      spans: [
        { phrase: 0, start: 0, end: 2, words: [{ word: 0, start: 0, end: 1 }] },
        { phrase: 1, start: 2, end: 4, words: [{ word: 0, start: 2, end: 4 }] },
        { phrase: 0, start: 4, end: 6, words: [{ word: 0, start: 5, end: 6 }] },
      ],
    },
    pieces: [
      ["a", 0, 0],
      ["b", 0, null],
      ["𠮷", 1, 0],
      ["c", 0, null],
      ["d", 0, 0],
    ],
  },
];

for (const { name, line, trace, pieces } of cases) {
  test(`pieces of a line: ${name}`, () => {
    const got = linePieces(line, trace);
    assert.deepEqual(
      got.map((piece) => [piece.text, piece.phrase, piece.word]),
      pieces,
    );
    for (const piece of got)
      assert.equal(line.slice(piece.start, piece.start + piece.text.length), piece.text);
  });
}
