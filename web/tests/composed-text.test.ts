// The page reads a composition as the engine packed it: line by line, spans and all, the same
// text and trace that compose() gives, and saves it with the line endings chosen.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import type * as Engine from "sakubun-engine";
import type { LineTrace } from "sakubun-engine";
import { pageResult } from "../src/protocol/composed-text";
import { composedOf } from "./composed-of";

// The folder of the page's build, where the engine's module stands beside sakubun.html.
declare const BUILD_DIR: string;
const engine: typeof Engine = await import(
  pathToFileURL(join(BUILD_DIR, "sakubun-engine.mjs")).href
);
const bytes = (text: string) => new TextEncoder().encode(text);

test("each line, its length, its spans and the whole text read as compose() gives them", async () => {
  const cases = [
    {
      name: "two phrases in a line, words, a last line without LF",
      words: "<w>:桜\n<x>:𠮷野\n",
      phrases: "〈花〉:<w>と<x>\n〈鳥〉:鶯\n",
      frame: "〈花〉の下に〈鳥〉\n鳥だけ〈鳥〉\n終わり〈花〉",
    },
    {
      name: "the frame's own byte-order mark and CR LF",
      words: "",
      phrases: "〈花〉:桜\n",
      frame: "\uFEFF〈花〉\r\n二行目\r\n",
    },
    {
      name: "a word that brings a line feed into its line",
      words: "<w>:上\\n下\n",
      phrases: "〈花〉:<w>\n",
      frame: "〈花〉と\n",
    },
    {
      name: "a fault on the second frame line",
      words: "",
      phrases: "〈花〉:桜\n(a+)+$:x\n",
      frame: "〈花〉\n" + "a".repeat(40) + "b\n",
    },
    { name: "an empty frame", words: "", phrases: "", frame: "" },
  ];
  for (const { name, ...files } of cases) {
    const input = {
      words: bytes(files.words),
      phrases: bytes(files.phrases),
      frame: bytes(files.frame),
      seed: "7",
    };
    const plain = await engine.compose(input);
    const read = pageResult(await engine.composePacked(input));
    assert.equal(read.ok, plain.ok, name);
    assert.deepEqual(read.trace.phrases, plain.trace.phrases, name);
    const text = read.text;
    assert.equal(text.lineCount, plain.lines.length, name);
    assert.equal(text.lines(), plain.lines.join(""), name);
    assert.equal(text.length, plain.lines.join("").length, name);
    plain.lines.forEach((line, index) => {
      assert.equal(text.line(index), line, `${name}: line ${index}`);
      assert.equal(text.lineLength(index), line.length, `${name}: line ${index}`);
      assert.deepEqual(
        text.lineSpans(index),
        plain.trace.lines[index] ?? { spans: [] },
        `${name}: line ${index}`,
      );
    });
  }
});

test("lines finished after the trace ended have no spans, and lines read as ranges", () => {
  const traced: LineTrace[] = [
    { spans: [] },
    {
      spans: [
        {
          phrase: 0,
          start: 1,
          end: 9,
          words: [
            { word: 0, start: 2, end: 4 },
            { word: 3, start: 5, end: 9 },
          ],
        },
        { phrase: 1, start: 9, end: 12, words: [] },
      ],
    },
  ];
  const lines = [
    "一行目\n",
    "𠮷野家の\u{1F338}と、さらに長い行\n",
    `${"長".repeat(20000)}𠮷\n`,
    "最後の行",
  ];
  const text = composedOf(lines, traced);
  assert.deepEqual(text.lineSpans(1), traced[1]);
  assert.deepEqual(text.lineSpans(2), { spans: [] });
  assert.deepEqual(text.lineSpans(3), { spans: [] });
  assert.equal(text.lines(1, 3), lines[1] + lines[2]);
  assert.equal(text.lines(2, 2), "");
  assert.equal(text.line(3), "最後の行");
});

test("saved with CR LF, each line's own LF becomes CR LF and one a word brought stays", () => {
  const text = composedOf(["上\n下の行\n", "二行目\n", "終わり"]);
  assert.equal(text.outputText("lf"), "上\n下の行\n二行目\n終わり");
  assert.equal(text.outputText("crlf"), "上\n下の行\r\n二行目\r\n終わり");
  assert.equal(composedOf([]).outputText("crlf"), "");
});
