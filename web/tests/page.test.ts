// The page in headless chromium, opened from disk with the network off: what it shows must be
// what the engine composes, coloured as its trace says, with faults where the engine puts them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, beforeEach, describe, test } from "node:test";
import {
  andComposed,
  composeWithEngine,
  editor,
  example,
  forgetText,
  type OpenedPage,
  openPage,
  replaceText,
  screenshot,
  setSeed,
  shownDiagnostics,
  shownLines,
  shownOrigins,
  traceOrigins,
  utf8,
} from "./page-harness";

function engineInput(
  files: { words: string; phrases: string; frame: string },
  seed: string,
  language: "en" | "ja" = "en",
) {
  return {
    words: utf8(files.words),
    phrases: utf8(files.phrases),
    frame: utf8(files.frame),
    seed,
    language,
  };
}

const withoutEnding = (lines: string[]) => lines.map((line) => line.replace(/\n$/, ""));

/** Puts `line` into `text` so that it becomes line `at` (1-based). */
function withLine(text: string, at: number, line: string): string {
  const lines = text.split("\n");
  lines.splice(at - 1, 0, line);
  return lines.join("\n");
}

describe("the page in English", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });
  // Each test starts from the example, whatever the one before left.
  beforeEach(async () => {
    if (!opened) return;
    await replaceText(opened.page, "文字列.txt", example.words);
    await replaceText(opened.page, "構文.txt", example.phrases);
    await replaceText(opened.page, "構文２.txt", example.frame);
  });

  test("opened from disk with the network off, it composes the example as the engine does", async () => {
    const { page } = opened;
    assert.equal(await page.getAttribute("html", "lang"), "en");
    const unseeded = await shownLines(page);
    assert.equal(
      unseeded.length,
      example.frame.split("\n").length - (example.frame.endsWith("\n") ? 1 : 0),
    );
    assert.doesNotMatch(unseeded.join(""), /[〈【]/, "every key of the example is replaced");

    await setSeed(page, "garden");
    const expected = await composeWithEngine(engineInput(example, "garden"));
    assert.ok(expected.ok);
    assert.deepEqual(await shownLines(page), withoutEnding(expected.lines));
    assert.equal(await shownDiagnostics(page), "");
    assert.deepEqual(opened.networkRequests, []);
  });

  test("the coloured spans are the trace's, and each piece tells and jumps to where it came from", async () => {
    const { page } = opened;
    await setSeed(page, "spans");
    const expected = await composeWithEngine(engineInput(example, "spans"));
    assert.deepEqual(await shownOrigins(page), traceOrigins(expected));

    // Pieces of one phrase key share a colour, and different keys have different ones.
    const colours = await page.$$eval(".output .piece", (pieces) =>
      pieces.map(
        (piece) =>
          [
            (piece as HTMLElement).dataset.phrase ?? "",
            getComputedStyle(piece).backgroundColor,
          ] as const,
      ),
    );
    const colourOf = new Map<string, Set<string>>();
    for (const [phrase, colour] of colours)
      colourOf.set(phrase, (colourOf.get(phrase) ?? new Set()).add(colour));
    for (const set of colourOf.values()) assert.equal(set.size, 1);
    assert.equal(new Set([...colourOf.values()].map((set) => [...set][0])).size, colourOf.size);

    const phraseIndex = expected.trace.phrases.findIndex((phrase) => phrase.words.length > 0);
    const phrase = expected.trace.phrases[phraseIndex];
    const word = phrase.words[0];
    const wordPiece = page
      .locator(`.output .piece[data-phrase="${phraseIndex}"][data-word="0"]`)
      .first();
    await wordPiece.hover();
    const tooltip = page.locator(".tooltip");
    await tooltip.waitFor({ state: "visible" });
    const told = await tooltip.innerText();
    for (const expectedText of [
      phrase.key,
      phrase.phrase,
      `構文.txt:${phrase.line}`,
      word.key,
      word.word,
      `文字列.txt:${word.line}`,
    ]) {
      assert.ok(told.includes(expectedText), `the tooltip names ${expectedText}: ${told}`);
    }

    await wordPiece.click();
    const activeWordLine = await page.locator(`${editor("文字列.txt")} .cm-activeLine`).innerText();
    assert.equal(activeWordLine, example.words.split("\n")[word.line - 1]);

    await page
      .locator(`.output .piece[data-phrase="${phraseIndex}"]:not([data-word])`)
      .first()
      .click();
    const activePhraseLine = await page.locator(`${editor("構文.txt")} .cm-activeLine`).innerText();
    assert.equal(activePhraseLine, example.phrases.split("\n")[phrase.line - 1]);
  });

  test("an edit recomposes", async () => {
    const { page } = opened;
    await setSeed(page, "edit");
    const frame = "〈結び〉――〈題〉\n";
    await replaceText(page, "構文２.txt", frame);
    const expected = await composeWithEngine(engineInput({ ...example, frame }, "edit"));
    assert.deepEqual(await shownLines(page), withoutEnding(expected.lines));
    assert.deepEqual(await shownOrigins(page), traceOrigins(expected));
    await replaceText(page, "構文２.txt", example.frame);
  });

  test("compose 10 shows ten compositions, one for each seed numbered after the seed field's", async () => {
    const { page } = opened;
    await setSeed(page, "ten");
    await andComposed(page, () => page.click("button.compose-ten"));
    const shown = await page.$$eval(".output .composition", (blocks) =>
      blocks.map((block) =>
        Array.from(block.querySelectorAll(".line"), (line) => line.textContent).join("\n"),
      ),
    );
    const expected = await Promise.all(
      Array.from({ length: 10 }, (_, index) =>
        composeWithEngine(engineInput(example, `ten#${index + 1}`)),
      ),
    );
    assert.deepEqual(
      shown,
      expected.map((result) => withoutEnding(result.lines).join("\n")),
    );
    assert.ok(new Set(shown).size > 1, "different seeds give different texts");
    await andComposed(page, () => page.click("button.compose-again"));
    assert.equal(await page.locator(".output .composition").count(), 1);
  });

  const saves = [
    { ending: "lf", separator: "\n" },
    { ending: "crlf", separator: "\r\n" },
  ];
  for (const { ending, separator } of saves) {
    test(`出力.txt is saved as UTF-8 with ${ending} line endings`, async () => {
      const { page } = opened;
      await setSeed(page, `save ${ending}`);
      await page.selectOption(".line-ending-select", ending);
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.click("button.save-output"),
      ]);
      assert.equal(download.suggestedFilename(), "出力.txt");
      const saved = readFileSync(await download.path());
      const expected = await composeWithEngine(engineInput(example, `save ${ending}`));
      assert.deepEqual(
        saved,
        Buffer.from(expected.lines.map((line) => line.replace(/\n$/, separator)).join("")),
      );
    });
  }

  test("an edited file is saved under its name as the editor's text in UTF-8", async () => {
    const { page } = opened;
    const frame = "〈題〉\n\n　〈結び〉\n";
    await replaceText(page, "構文２.txt", frame);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.click(`${editor("構文２.txt")} button.save-file`),
    ]);
    assert.equal(download.suggestedFilename(), "構文２.txt");
    assert.equal(readFileSync(await download.path(), "utf8"), frame);
    await replaceText(page, "構文２.txt", example.frame);
  });

  // A fault's column counts characters: 𠮷 is one character but two UTF-16 units, so a column
  // taken as UTF-16 units would underline the wrong asterisk.
  const badKeys = [
    { file: "文字列.txt", line: 2, column: 3, bad: "a**:x", before: "a*" },
    { file: "構文.txt", line: 3, column: 4, bad: "〈𠮷**〉:x", before: "〈𠮷*" },
  ] as const;
  for (const { file, line, column, bad, before } of badKeys) {
    test(`a bad key in ${file} is marked at line ${line}, column ${column}, with the program's diagnostic`, async () => {
      const { page } = opened;
      const files = { ...example };
      const key = file === "文字列.txt" ? "words" : "phrases";
      files[key] = withLine(example[key], line, bad);
      await replaceText(page, file, files[key]);

      const expected = await composeWithEngine(engineInput(files, ""));
      assert.equal(expected.ok, false);
      assert.match(expected.diagnostics, new RegExp(`^${file}:${line}:${column}: error: `));
      assert.equal(await shownDiagnostics(page), expected.diagnostics);

      const mark = page.locator(`${editor(file)} .cm-fault`);
      assert.equal(await mark.count(), 1);
      const where = await mark.evaluate((element) => {
        const lineElement = element.closest(".cm-line")!;
        const lines = Array.from(lineElement.parentElement!.querySelectorAll(".cm-line"));
        const range = document.createRange();
        range.setStart(lineElement, 0);
        range.setEndBefore(element);
        return {
          line: lines.indexOf(lineElement) + 1,
          before: range.toString(),
          marked: element.textContent,
        };
      });
      assert.deepEqual(where, { line, before, marked: "*" });
      const band = await page.locator(`${editor(file)} .cm-fault-band`).innerText();
      assert.ok(band.includes(expected.faults[0].message), band);

      await screenshot(page, `bad-key-${key}`);
      await replaceText(page, file, example[key]);
      assert.equal(
        await page.locator(".cm-fault").count(),
        0,
        "the marks go once the key is fixed",
      );
    });
  }

  test("a word file saved with a byte-order mark is composed, with the program's warning marked on its first key", async () => {
    const { page } = opened;
    await setSeed(page, "mark");
    const words = `\uFEFF${example.words}`;
    forgetText("文字列.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("文字列.txt")} input[type=file]`, {
        name: "文字列.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(utf8(words)),
      }),
    );
    const expected = await composeWithEngine(engineInput({ ...example, words }, "mark"));
    assert.ok(expected.ok);
    assert.match(expected.diagnostics, /^文字列\.txt:1:1: warning: /);
    assert.equal(await shownDiagnostics(page), expected.diagnostics);
    assert.deepEqual(await shownLines(page), withoutEnding(expected.lines));
    assert.deepEqual(await shownOrigins(page), traceOrigins(expected));
    const mark = page.locator(`${editor("文字列.txt")} .cm-fault.cm-fault-warning`).first();
    assert.equal(await mark.getAttribute("data-line"), "1");
    await page.locator(".output .piece.word").first().hover();
    await screenshot(page, "example-with-warning");
    await replaceText(page, "文字列.txt", example.words);
  });

  // Without JIT, a key that backtracks without end keeps the engine busy until its step limit.
  // The line holds the c the key needs, or the engine would rightly not search it at all.
  const runaway = {
    phrases: `${example.phrases}(a|aa)*c:z\n`,
    frame: `〈題〉\n${"a".repeat(40)}!c\n`,
  };

  test("a key that runs into the engine's limit shows its fault, the last good text stays, and the page stays usable", async () => {
    const { page } = opened;
    await setSeed(page, "limit");
    await replaceText(page, "構文２.txt", runaway.frame);
    const good = await composeWithEngine(
      engineInput({ ...example, frame: runaway.frame }, "limit"),
    );
    assert.deepEqual(await shownLines(page), withoutEnding(good.lines));
    await replaceText(page, "構文.txt", runaway.phrases);
    const expected = await composeWithEngine(engineInput({ ...example, ...runaway }, "limit"));
    assert.match(expected.diagnostics, /^構文２\.txt:2:1: error: /);
    assert.equal(await shownDiagnostics(page), expected.diagnostics);
    assert.deepEqual(
      await shownLines(page),
      withoutEnding(good.lines),
      "the text from before the fault stays",
    );
    assert.deepEqual(await shownOrigins(page), traceOrigins(good));
    assert.ok(await page.locator(".output.stale").isVisible(), "greyed");
    assert.equal(await page.locator(`${editor("構文２.txt")} .cm-fault`).count(), 1);
    // The key is at fault as much as the line it met: its own line is marked whole, and the
    // message's entry goes there.
    const keyLine = runaway.phrases.split("\n").length - 1;
    assert.deepEqual(expected.faults[0].related, { file: "構文.txt", line: keyLine, column: 1 });
    const keyMark = page.locator(`${editor("構文.txt")} .cm-fault`);
    assert.equal(await keyMark.count(), 1);
    assert.equal(await keyMark.getAttribute("data-line"), String(keyLine));
    assert.equal(await keyMark.innerText(), "(a|aa)*c:z");
    await page.locator(".fault-list .fault-related").click();
    assert.equal(
      await page.locator(`${editor("構文.txt")} .cm-activeLine`).innerText(),
      "(a|aa)*c:z",
    );
    await screenshot(page, "limit-fault");

    await replaceText(page, "構文２.txt", example.frame);
    assert.equal(await shownDiagnostics(page), "");
    await replaceText(page, "構文.txt", example.phrases);
  });

  test("an edit during a long composition ends it and composes the edited files at once", async () => {
    const { page } = opened;
    await setSeed(page, "cancel");
    await replaceText(page, "構文.txt", runaway.phrases);
    const endedBefore = await page.evaluate(() =>
      Number(document.body.dataset.compositionsEnded ?? 0),
    );

    // The long composition, and while it runs, the frame that composes at once: the long one
    // is ended with its worker rather than waited for.
    forgetText("構文２.txt");
    await page.click(`${editor("構文２.txt")} .cm-content`);
    await page.keyboard.press("Control+A");
    await page.keyboard.insertText(runaway.frame);
    await page.waitForFunction(() => document.body.dataset.status === "composing");
    await replaceText(page, "構文２.txt", example.frame);

    const expected = await composeWithEngine(
      engineInput({ ...example, phrases: runaway.phrases }, "cancel"),
    );
    assert.deepEqual(await shownLines(page), withoutEnding(expected.lines));
    assert.equal(await shownDiagnostics(page), "");
    assert.equal(
      await page.evaluate(() => Number(document.body.dataset.compositionsEnded ?? 0)),
      endedBefore + 1,
    );
    await replaceText(page, "構文.txt", example.phrases);
  });

  test("a Shift_JIS file opened from disk is composed from its bytes and gets its note until edited", async () => {
    const { page } = opened;
    // 【色】:赤,青 and a line feed, in Shift_JIS.
    const shiftJis = Uint8Array.from([
      0x81, 0x79, 0x90, 0x46, 0x81, 0x7a, 0x3a, 0x90, 0xd4, 0x2c, 0x90, 0xc2, 0x0a,
    ]);
    assert.equal(new TextDecoder("shift_jis").decode(shiftJis), "【色】:赤,青\n");
    forgetText("文字列.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("文字列.txt")} input[type=file]`, {
        name: "文字列.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(shiftJis),
      }),
    );
    const expected = await composeWithEngine({ ...engineInput(example, ""), words: shiftJis });
    assert.match(expected.diagnostics, /: note: /);
    assert.equal(await shownDiagnostics(page), expected.diagnostics);
    assert.equal(
      await page
        .locator(`${editor("文字列.txt")} .cm-line`)
        .first()
        .innerText(),
      "【色】:赤,青",
    );
    assert.ok(await page.locator(`${editor("文字列.txt")} .encoding-note`).isVisible());

    // Once edited, the file is the editor's text in UTF-8, and the note has nothing to say.
    await andComposed(page, async () => {
      await page.click(`${editor("文字列.txt")} .cm-content`);
      await page.keyboard.press("Control+End");
      await page.keyboard.insertText("【花】:椿");
    });
    assert.equal(await shownDiagnostics(page), "");
    assert.ok(!(await page.locator(`${editor("文字列.txt")} .encoding-note`).isVisible()));
    await replaceText(page, "文字列.txt", example.words);
  });
});

describe("the page in Japanese", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage({ locale: "ja-JP" });
  });
  after(async () => {
    await opened.close();
  });

  test("a Japanese browser gets the page and the program's messages in Japanese", async () => {
    const { page } = opened;
    assert.equal(await page.getAttribute("html", "lang"), "ja");
    assert.match(
      await page.locator("button.compose-again").innerText(),
      /[\u3040-\u30ff\u4e00-\u9fff]/,
    );
    await setSeed(page, "庭");
    const words = withLine(example.words, 2, "a**:x");
    await replaceText(page, "文字列.txt", words);
    const japanese = await composeWithEngine(engineInput({ ...example, words }, "庭", "ja"));
    assert.equal(await shownDiagnostics(page), japanese.diagnostics);
    // The band under the line names the severity as the program's catalog does.
    assert.match(
      await page.locator(`${editor("文字列.txt")} .cm-fault-band`).innerText(),
      /^エラー: /,
    );
    await screenshot(page, "japanese");
    await replaceText(page, "文字列.txt", example.words);
  });
});
