// The engine module under Node: the same lines and diagnostics as the console program, seeds,
// the structured faults, and a trace that agrees with the text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import { engineUrl, exampleFolder } from "./engine_paths.mjs";
import { runConsoleProgram } from "./console_program.mjs";
import { consoleCases } from "./console_cases.mjs";

const { compose } = await import(engineUrl);
const utf8 = (text) => new TextEncoder().encode(text);

function example() {
  const read = (name) => new Uint8Array(readFileSync(path.join(exampleFolder, name)));
  return { words: read("文字列.txt"), phrases: read("構文.txt"), frame: read("構文２.txt") };
}

test("gives the console program's lines and diagnostics", async (t) => {
  for (const inputs of consoleCases) {
    await t.test(inputs.name, async () => {
      const expected = runConsoleProgram(inputs);
      const result = await compose({ ...inputs, seed: "fixed" });
      assert.equal(result.diagnostics, expected.stderr);
      assert.equal(result.ok, expected.status === 0);
      // 出力.txt holds the lines finished before a fault, with LF endings on Linux.
      assert.equal(result.lines.join(""), expected.output);
      for (const line of result.lines.slice(0, -1)) assert.ok(line.endsWith("\n"), line);
    });
  }
});

test("the same seed gives the same text and different seeds differ", async () => {
  const inputs = example();
  const first = await compose({ ...inputs, seed: "春" });
  const again = await compose({ ...inputs, seed: "春" });
  assert.ok(first.ok, first.diagnostics);
  assert.deepEqual(again.lines, first.lines);
  assert.deepEqual(again.trace, first.trace);
  const others = new Set();
  for (const seed of ["夏", "秋", "冬", "", "1", "2"]) {
    others.add((await compose({ ...inputs, seed })).lines.join(""));
  }
  others.add(first.lines.join(""));
  assert.ok(others.size >= 5, `only ${others.size} texts from 7 seeds`);
});

test("without a seed every call draws anew", async () => {
  // Forty words: forty calls that all draw the same word would mean a fixed seed.
  const inputs = {
    words: utf8(`W:${Array.from({ length: 40 }, (_, i) => i).join(",")}\n`),
    phrases: utf8("P:W\n"),
    frame: utf8("P\n"),
  };
  const texts = new Set();
  for (let i = 0; i < 40 && texts.size < 2; ++i) texts.add((await compose(inputs)).lines[0]);
  assert.equal(texts.size, 2);
});

test("each diagnostic is also given as its fields, beside its text", async () => {
  const result = await compose({
    words: utf8("W:w\n"), phrases: utf8("P:W\na**:x\n"), frame: utf8("P\n"),
  });
  assert.equal(result.ok, false);
  assert.deepEqual(result.faults, [{
    severity: "error", file: "構文.txt", line: 2, column: 3,
    message: 'in phrase key: multiple repeat "*"; keep one repetition sign, or write \\* \\+ ' +
      "\\? \\{ for the sign itself",
    excerpt: "a**:x", caret: 2, related: null,
    text: result.diagnostics,
  }]);

  // A fault and its note; the note of a UTF-16 file shows no line.
  const encoded = await compose({
    words: utf8("W:w\n"), phrases: new Uint8Array([0xff, 0xfe, 0x50, 0x00]), frame: utf8("P\n"),
  });
  assert.deepEqual(encoded.faults.map(({ severity, file, line, column, excerpt }) => [severity, file, line, column, excerpt]),
    [["error", "構文.txt", 1, 1, ""], ["note", "構文.txt", 0, 0, null]]);
  assert.equal(encoded.faults.map((fault) => fault.text).join(""), encoded.diagnostics);
});

test("a key stopped at the engine's limit points back at the line that defines it", async () => {
  const frameLine = `${"a".repeat(40)}!c`;
  const onLine = await compose({
    words: utf8(""), phrases: utf8("P:p\n(a|aa)*c:z\n"), frame: utf8(`P\n${frameLine}\n`),
  });
  assert.deepEqual(onLine.faults.map(({ file, line, column, related }) => ({ file, line, column, related })),
    [{ file: "構文２.txt", line: 2, column: 1, related: { file: "構文.txt", line: 2, column: 1 } }]);
  // The console names the place in the message and prints no more for it.
  assert.equal(onLine.faults[0].text, onLine.diagnostics);
  assert.match(onLine.diagnostics, /\(構文\.txt:2\) against this line/);

  const inPhrase = await compose({
    words: utf8("W:w\n(a|aa)*c:z\n"), phrases: utf8(`P:<${frameLine}>\n`), frame: utf8("P\n"),
  });
  assert.deepEqual(inPhrase.faults.map(({ file, line, related }) => ({ file, line, related })),
    [{ file: "構文.txt", line: 1, related: { file: "文字列.txt", line: 2, column: 1 } }]);
});

test("the module names the program's files", async () => {
  const { fileNames } = await import(engineUrl);
  assert.deepEqual(fileNames,
    { words: "文字列.txt", phrases: "構文.txt", frame: "構文２.txt", output: "出力.txt" });
  assert.ok(Object.isFrozen(fileNames));
});

test("the trace's spans hold what the phrases and words wrote", async () => {
  const inputs = example();
  for (const seed of ["a", "b", "c", "d"]) {
    const { ok, lines, trace } = await compose({ ...inputs, seed });
    assert.ok(ok);
    assert.equal(trace.lines.length, lines.length);
    let spans = 0;
    trace.lines.forEach(({ spans: lineSpans }, i) => {
      let end = 0;
      for (const span of lineSpans) {
        assert.ok(span.start >= end && span.end > span.start, "sorted, not overlapping");
        end = span.end;
        const phrase = trace.phrases[span.phrase];
        // No key of the example rewrites another's text: each span is a whole expansion.
        assert.equal(lines[i].slice(span.start, span.end), phrase.expansion);
        for (const word of span.words) {
          assert.equal(lines[i].slice(word.start, word.end), phrase.words[word.word].word);
        }
        assert.equal(span.words.length,
          phrase.words.reduce((places, word) => places + word.places, 0));
        ++spans;
      }
    });
    assert.ok(spans >= 4);
    for (const phrase of trace.phrases) {
      const line = new TextDecoder().decode(inputs.phrases).split("\n")[phrase.line - 1];
      assert.equal(line.split(":")[1].split(",")[phrase.choice], phrase.phrase);
      for (const word of phrase.words) {
        const wordLine = new TextDecoder().decode(inputs.words).split("\n")[word.line - 1];
        assert.equal(wordLine.split(":")[0], word.key);
        assert.equal(wordLine.split(":")[1].split(",")[word.choice], word.word);
      }
    }
  }
});

test("offsets count UTF-16 code units, past characters outside the BMP", async () => {
  const { lines, trace } = await compose({
    words: utf8("W:🌸\n"), phrases: utf8("P:[W]\n"), frame: utf8("𝄞P𝄞\n"), seed: "x",
  });
  assert.equal(lines[0], "𝄞[🌸]𝄞\n");
  assert.deepEqual(trace.lines[0].spans,
    [{ phrase: 0, start: 2, end: 6, words: [{ word: 0, start: 3, end: 5 }] }]);
});

test("phrases drawn before a fault on a frame line are in the trace", async () => {
  const result = await compose({
    words: utf8("W:w\n"), phrases: utf8("P:<W>\n(x+x+)+y:Z\n"),
    frame: utf8(`P\n${"x".repeat(30)}!y\n`), seed: "s",
  });
  assert.equal(result.ok, false);
  assert.deepEqual(result.lines, ["<w>\n"]);
  assert.equal(result.trace.lines.length, 1);
  assert.deepEqual(result.trace.phrases.map((phrase) => phrase.expansion), ["<w>", "Z"]);
});

test("diagnostics come in the language asked for, from the program's catalog", async () => {
  const inputs = { words: utf8("W:w\n"), phrases: utf8("P:W\na**:x\n"), frame: utf8("P\n") };
  const english = await compose(inputs);
  const japanese = await compose({ ...inputs, language: "ja" });
  assert.match(english.diagnostics, /^構文\.txt:2:3: error: /);
  assert.match(japanese.diagnostics, /^構文\.txt:2:3: エラー: /);
  assert.notEqual(japanese.faults[0].message, english.faults[0].message);
  assert.deepEqual(
    japanese.faults.map(({ severity, file, line, column }) => [severity, file, line, column]),
    [["error", "構文.txt", 2, 3]]);
  assert.deepEqual(japanese.severityWords, { error: "エラー", warning: "警告", note: "注記" });
  assert.deepEqual(english.severityWords, { error: "error", warning: "warning", note: "note" });
  await assert.rejects(compose({ ...inputs, language: "fr" }), RangeError);
});

// The byte searches take 16 or 32 bytes at a time (WebAssembly SIMD in the module): a key,
// a run of katakana and a fault in the UTF-8 must each be found at every place in a long line,
// at the edges of those blocks and in the last, overlapping block too. The expected text is
// made here, not by the console program, which shares the searches' code.
test("long lines: hits at every place around the blocks the byte searches take", async () => {
  // Keys found by a search for their rare bytes: digits (one range of bytes), then digits and
  // punctuation (three ranges).
  const keySets = [[["〈1〉", "A"], ["〈2〉", "B"], ["〈3〉", "C"]],
                   [["〈1〉", "A"], ["〈#〉", "B"], ["〈!〉", "C"]]];
  for (const literal of keySets) {
    const frame = [];
    for (let at = 0; at <= 40; ++at) {
      const [key] = literal[at % 3];
      frame.push("x".repeat(at) + key + "y".repeat(40 - at), "x".repeat(at) + key,
                 "x".repeat(at) + `${key}${literal[(at + 1) % 3][0]}z${key}` + "y".repeat(20));
    }
    // A run of katakana among hiragana, whose characters share their first byte.
    for (let ascii = 0; ascii < 3; ++ascii) {
      for (let kana = 0; kana <= 14; ++kana) {
        frame.push("x".repeat(ascii) + "あ".repeat(kana) + "カタカナ" + "い".repeat(8));
      }
    }
    const phrases =
        literal.map(([key, text]) => `${key}:${text}\n`).join("") + "[ァ-ヶー]{3,}:＊\n";
    const { ok, lines, diagnostics } = await compose({
      words: utf8(""), phrases: utf8(phrases), frame: utf8(frame.join("\n") + "\n"), seed: "s",
    });
    assert.ok(ok, diagnostics);
    const expected = frame.map((line) =>
      literal.reduce((text, [key, value]) => text.replaceAll(key, value), line)
          .replace(/[ァ-ヶー]{3,}/gu, "＊") + "\n");
    assert.deepEqual(lines, expected);
  }

  // A faulty byte anywhere after a long valid stretch, and a character cut short there.
  for (const [fault, bad] of [["byte that UTF-8 never uses", [0xff]],
                              ["sequence cut short", [0xe3, 0x81, 0x7a]]]) {
    for (const at of [0, 1, 15, 16, 17, 30, 31, 32, 33, 47, 48, 63, 64, 65]) {
      const before = utf8("x".repeat(at % 3) + "あ".repeat(Math.floor(at / 3)));
      const after = utf8("い".repeat(24) + "\n");
      const result = await compose({
        words: utf8(""), phrases: utf8("P:p\n"),
        frame: new Uint8Array([...before, ...bad, ...after]),
      });
      assert.equal(result.ok, false, `${fault} at ${at}`);
      assert.match(result.faults[0].message, new RegExp(`at byte offset ${at} `), `${fault} at ${at}`);
    }
  }
});
