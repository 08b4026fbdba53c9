// A trace packed in the worker and unpacked in the page is the trace the engine gave.
import assert from "node:assert/strict";
import { test } from "node:test";
import type { LineTrace } from "sakubun-engine";
import { lineLengths, packLines, packText, unpackedLines, unpackedText } from "../src/protocol/packed-trace";

test("lines with no span, a span without words and spans with several words come back as they were", () => {
  const lines: LineTrace[] = [
    { spans: [] },
    { spans: [{ phrase: 2, start: 0, end: 3, words: [] }] },
    {
      spans: [
        { phrase: 0, start: 1, end: 9, words: [{ word: 0, start: 2, end: 4 }, { word: 3, start: 5, end: 9 }] },
        { phrase: 1, start: 9, end: 12, words: [{ word: 1, start: 10, end: 11 }] },
      ],
    },
    { spans: [] },
  ];
  const unpacked = unpackedLines(packLines(lines));
  assert.equal(unpacked.length, lines.length);
  assert.deepEqual(Array.from({ length: unpacked.length }, (_, index) => unpacked[index]), lines);
  assert.equal(unpacked[lines.length], undefined);
});

test("lines of text come back as they were, lengths included, whatever their size", () => {
  const lines = ["", "一行目\n", "𠮷野家の\u{1F338}\n", `${"長".repeat(20000)}𠮷\n`, "最後の行"];
  const unpacked = unpackedText(packText(lines));
  assert.equal(unpacked.length, lines.length);
  assert.deepEqual(Array.from({ length: unpacked.length }, (_, index) => unpacked[index]), lines);
  const length = lineLengths(unpacked);
  assert.deepEqual(
    lines.map((_, index) => length(index)),
    lines.map((line) => line.length),
  );
  // Saving 出力.txt joins the lines, or maps them to other line endings first.
  assert.equal(unpacked.join(""), lines.join(""));
  assert.deepEqual(
    unpacked.map((line) => line.length),
    lines.map((line) => line.length),
  );
});
