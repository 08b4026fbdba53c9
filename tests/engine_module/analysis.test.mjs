// compose()'s analysis under Node: what each definition line did across many compositions,
// and how many texts the files can make.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import { engineUrl, exampleFolder } from "./engine_paths.mjs";

const { compose } = await import(engineUrl);
const utf8 = (text) => new TextEncoder().encode(text);

function exampleFiles() {
  const read = (name) => new Uint8Array(readFileSync(path.join(exampleFolder, name)));
  return { words: read("文字列.txt"), phrases: read("構文.txt"), frame: read("構文２.txt") };
}

test("the example: every line used, repeatable, the first composition the one returned", async () => {
  const result = await compose({ ...exampleFiles(), seed: "春", analyse: { compositions: 100 } });
  const plain = await compose({ ...exampleFiles(), seed: "春" });
  assert.deepEqual(result.lines, plain.lines);
  const { analysis } = result;
  assert.equal(analysis.compositions, 100);
  assert.equal(analysis.fault, null);
  assert.deepEqual(analysis.definitions.map((d) => `${d.file}:${d.line}`),
                   [1, 2, 3, 4, 5, 6].map((n) => `文字列.txt:${n}`)
                       .concat([1, 2, 3, 4].map((n) => `構文.txt:${n}`)));
  for (const definition of analysis.definitions) {
    assert.ok(definition.compositions > 0, `${definition.key} matched in none`);
    for (const alternative of definition.alternatives) assert.ok(alternative.used > 0);
  }
  // Each phrase key draws once a composition.
  for (const phrase of analysis.definitions.filter((d) => d.file === "構文.txt")) {
    assert.equal(phrase.alternatives.reduce((sum, a) => sum + a.drawn, 0), 100);
  }
  // 〈題〉: 【季節】の【花】, 【色】の【鳥】, 【時】の【風】 = 4×7 + 5×5 + 4×4.
  assert.deepEqual(analysis.variety.largest.find((c) => c.key === "〈題〉"),
                   { line: 1, key: "〈題〉", texts: "69" });
  assert.equal(analysis.variety.exact, true);
  const again = await compose({ ...exampleFiles(), seed: "春", analyse: { compositions: 100 } });
  assert.deepEqual(again.analysis, analysis);
});

test("the analysis tells its progress after each composition, up to the count or the fault", async () => {
  const told = [];
  const { analysis } = await compose({ ...exampleFiles(), seed: "春", analyse: { compositions: 40, progress: (done) => told.push(done) } });
  assert.deepEqual(told, Array.from({ length: 40 }, (_, i) => i + 1));
  assert.equal(analysis.compositions, 40);
  // With no function, nothing is told and nothing fails; the next call is told nothing of this one's.
  const quiet = await compose({ ...exampleFiles(), seed: "春", analyse: { compositions: 40 } });
  assert.deepEqual(quiet.analysis, analysis);
  assert.equal(told.length, 40);
});

// 300 phrase keys of 12 alternatives with a word key of 9 in each: 108^300, about 10^610, past
// the largest double; 500 of them, 10^1016, pass a thousand digits. The JSON is read by JSON.parse, which
// takes no infinity.
test("a variety past the largest double is counted exactly, and past a thousand digits as 10^N", async () => {
  const words = utf8("【語】:一,二,三,四,五,六,七,八,九\n");
  for (const [keys, expected] of [
    [300, (108n ** 300n).toString()],
    [500, "10^1016"],
  ]) {
    let phrases = "";
    let frame = "";
    for (let k = 0; k < keys; k++) {
      phrases += `〈名${k}〉:${Array.from({ length: 12 }, (_, a) => `【語】${a}`).join(",")}\n`;
      frame += `〈名${k}〉\n`;
    }
    const { analysis } = await compose({ words, phrases: utf8(phrases), frame: utf8(frame), seed: "多", analyse: { compositions: 3 } });
    assert.equal(analysis.variety.texts, expected);
    assert.equal(analysis.variety.exact, keys === 300);
    assert.deepEqual(analysis.variety.largest.map((c) => c.texts), ["108", "108", "108", "108", "108"]);
    assert.equal(analysis.compositions, 3);
  }
});

test("alternatives are placed in their line in UTF-16 code units", async () => {
  const words = "【花】:𠮷野,\u{1F338},a\r\n【無】:x\r\n";
  const { analysis } = await compose({
    words: utf8(words), phrases: utf8("〈句〉:【花】\n"), frame: utf8("〈句〉\n"), seed: "s",
    analyse: { compositions: 30 },
  });
  const line = words.split("\r\n")[0];
  const [flower, unused] = analysis.definitions;
  assert.deepEqual(flower.alternatives.map((a) => line.slice(a.from, a.to)), ["𠮷野", "\u{1F338}", "a"]);
  assert.equal(unused.compositions, 0);
  assert.deepEqual(unused.alternatives.map((a) => [a.drawn, a.used]), [[0, 0]]);
});

test("no analysis of files with a fault, and a wrong count is refused", async () => {
  const broken = await compose({
    words: utf8("【花】：桜\n"), phrases: utf8(""), frame: utf8(""), analyse: { compositions: 5 },
  });
  assert.equal(broken.ok, false);
  assert.equal(broken.analysis, null);
  for (const compositions of [0, 1.5, "10", undefined]) {
    await assert.rejects(compose({ ...exampleFiles(), analyse: { compositions } }), RangeError);
  }
  assert.equal((await compose({ ...exampleFiles() })).analysis, undefined);
});

test("slips come as notes with their place, and the example has none", async () => {
  const { analysis } = await compose({
    words: utf8("【花】:桜、梅\n"), phrases: utf8("〈句〉:【花】\n"), frame: utf8("〈句〉\n"), seed: "s",
    analyse: { compositions: 5 },
  });
  assert.deepEqual(analysis.notes.map(({ severity, file, line, column }) => ({ severity, file, line, column })),
                   [{ severity: "note", file: "文字列.txt", line: 1, column: 6 }]);
  assert.match(analysis.notes[0].text, /^文字列\.txt:1:6: note: /);
  const example = await compose({ ...exampleFiles(), analyse: { compositions: 5 } });
  assert.deepEqual(example.analysis.notes, []);
});
