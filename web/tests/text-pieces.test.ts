// A long text cut into pieces for keeping: joined, the pieces are the text, and an edit
// changes only the pieces around it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { cutIntoPieces } from "../src/storage/text-pieces";

const numberedLines = (count: number, line: string) =>
  Array.from({ length: count }, (_, n) => `${n}${line}\n`).join("");
const frame = numberedLines(20000, "〈書き出し〉〈情景〉〈結び〉、そして風の音だけが残った。");

const changedPieces = (before: string, after: string) => {
  const old = new Set(cutIntoPieces(before));
  return cutIntoPieces(after).filter((piece) => !old.has(piece)).length;
};

test("the pieces of a text join back into it, each a fraction of it", () => {
  for (const text of [frame, "", "一行\n", "改行のない最後の行", "\n\n\n"]) {
    const pieces = cutIntoPieces(text);
    assert.equal(pieces.join(""), text);
    assert.ok(pieces.every((piece) => piece.length > 0 && piece.length <= 64 * 1024));
  }
  assert.ok(cutIntoPieces(frame).length >= 10, "a megabyte is not one piece");
});

test("an edit changes the piece it is in, and leaves the others as they were", () => {
  const middle = frame.indexOf("\n10000") + 1;
  for (const [name, edited] of [
    ["a character typed", `${frame.slice(0, middle)}あ${frame.slice(middle)}`],
    ["a line inserted", `${frame.slice(0, middle)}新しい行\n${frame.slice(middle)}`],
    ["a line deleted", frame.slice(0, middle) + frame.slice(frame.indexOf("\n", middle) + 1)],
    ["typed at the end", `${frame}〈結び〉`],
  ]) {
    assert.ok(
      changedPieces(frame, edited) <= 2,
      `${name}: ${changedPieces(frame, edited)} pieces changed`,
    );
  }
});

test("a text without line breaks is cut at the longest length, never inside a surrogate pair", () => {
  const astral = "𠮷".repeat(100_000);
  const pieces = cutIntoPieces(`a${astral}`);
  assert.equal(pieces.join(""), `a${astral}`);
  for (const piece of pieces) {
    const last = piece.charCodeAt(piece.length - 1);
    assert.ok(last < 0xd800 || last > 0xdbff, "no piece ends with the first half of a pair");
  }
});
