// Typing beside everything the editors draw (a fault's underline and its band under the line,
// a mark past a line's end, a byte-order mark drawn as a word) must leave exactly the text that
// was typed: what the editor's Save writes is compared with the text and the keystrokes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import {
  andComposed,
  editor,
  exampleFile,
  type OpenedPage,
  openPage,
  rememberText,
  replaceText,
} from "./page-harness";

const words = exampleFile("文字列.txt");
const lastLine = words.split("\n").length - (words.endsWith("\n") ? 1 : 0);

/**
 * What the editor holds, as its Save writes it. The editor then has the focus again, its
 * caret where it was.
 */
async function savedText(page: Page, file: string): Promise<string> {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click(`${editor(file)} button.save-file`),
  ]);
  await page.focus(`${editor(file)} .cm-content`);
  return readFileSync(await download.path(), "utf8");
}

/** Puts the caret at the start or end of 1-based line `line`, with keys only. */
async function caretTo(
  page: Page,
  file: string,
  line: number,
  where: "start" | "end",
): Promise<void> {
  await page.click(`${editor(file)} .cm-content`);
  await page.keyboard.press("Control+Home");
  for (let down = 1; down < line; down++) await page.keyboard.press("ArrowDown");
  // Home and End move by visual line in a wrapping editor; these lines do not wrap.
  await page.keyboard.press(where === "start" ? "Home" : "End");
}

/** `text` with `typed` put in at the start or end of line `line`. */
function typedInto(text: string, line: number, where: "start" | "end", typed: string): string {
  const lines = text.split("\n");
  lines[line - 1] = where === "start" ? typed + lines[line - 1] : lines[line - 1] + typed;
  return lines.join("\n");
}

interface Row {
  decoration: string;
  start: string; // the word file before the keystrokes
  line: number;
  where: "start" | "end";
  keys: string[]; // each typed as key presses; the page composes after each
}

const rows: Row[] = [
  // The band of "backslash at the end" is drawn under line 1 before the q is typed.
  {
    decoration: "fault band under the line",
    start: words,
    line: 1,
    where: "end",
    keys: ["\\", "q"],
  },
  {
    decoration: "fault band under the last line",
    start: words,
    line: lastLine,
    where: "end",
    keys: ["\\", "q", "x"],
  },
  {
    decoration: "fault band, the file without its last line ending",
    start: words.replace(/\n$/, ""),
    line: lastLine,
    where: "end",
    keys: ["\\", "q"],
  },
  {
    decoration: "mark past the line's end (no ':')",
    start: `【空】\n${words}`,
    line: 1,
    where: "end",
    keys: ["x", ":", "y"],
  },
  {
    decoration: "fault band over the line (typing at its start)",
    start: `a**:x\n${words}`,
    line: 2,
    where: "start",
    keys: ["x", "y"],
  },
  {
    decoration: "underlined character inside the line",
    start: `a**:x\n${words}`,
    line: 1,
    where: "start",
    keys: ["b", "c"],
  },
  {
    decoration: "byte-order mark drawn as BOM",
    start: `\uFEFF${words}`,
    line: 1,
    where: "end",
    keys: ["\\", "q"],
  },
];

describe("typing beside what the editors draw", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  for (const row of rows) {
    test(`${row.decoration}: typing ${row.keys.join("")} at the ${row.where} of line ${row.line}, then deleting it`, async () => {
      const { page } = opened;
      await replaceText(page, "文字列.txt", row.start);
      await caretTo(page, "文字列.txt", row.line, row.where);
      let typed = "";
      for (const key of row.keys) {
        await andComposed(page, () => page.keyboard.type(key));
        typed += key;
        assert.equal(
          await savedText(page, "文字列.txt"),
          typedInto(row.start, row.line, row.where, typed),
          `after typing ${typed}`,
        );
      }
      for (let left = typed.length; left > 0; left--) await page.keyboard.press("Backspace");
      assert.equal(
        await savedText(page, "文字列.txt"),
        row.start,
        "deleting what was typed gives the text back",
      );
      rememberText("文字列.txt", row.start);
    });
  }

  test("Enter on a message moves to its line and types nothing", async () => {
    const { page } = opened;
    const start = `a**:x\n${words}`;
    await replaceText(page, "文字列.txt", start);
    await page.focus(".fault-list pre.fault.jumps");
    await page.keyboard.press("Enter");
    assert.ok(
      await page.evaluate(() => document.activeElement?.classList.contains("cm-content")),
      "the editor has the focus",
    );
    assert.equal(await savedText(page, "文字列.txt"), start);
  });

  test("text composed with an input method beside a fault band stays as composed", async () => {
    const { page } = opened;
    await replaceText(page, "文字列.txt", words);
    await caretTo(page, "文字列.txt", 1, "end");
    await andComposed(page, () => page.keyboard.type("\\"));
    const session = await page.context().newCDPSession(page);
    await session.send("Input.imeSetComposition", {
      text: "は",
      selectionStart: 1,
      selectionEnd: 1,
    });
    await session.send("Input.imeSetComposition", {
      text: "はな",
      selectionStart: 2,
      selectionEnd: 2,
    });
    await andComposed(page, () => session.send("Input.insertText", { text: "花" }));
    assert.equal(await savedText(page, "文字列.txt"), typedInto(words, 1, "end", "\\花"));
  });
});
