// The reading view in headless chromium: ruby and emphasis dots from the notation, the notation
// raw, vertical writing with upright two-digit numbers, the trace kept, the choices
// remembered, the counts under each composition, copying for posting, and printing to PDF.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import { shownText } from "../src/notation/ruby-notation";
import {
  andComposed,
  buildDir,
  composeWithEngine,
  example,
  type OpenedPage,
  openPage,
  replaceText,
  screenshot,
  setSeed,
  shownOrigins,
  traceOrigins,
  utf8,
  waitForComposition,
} from "./page-harness";

const notationFiles = {
  words: "【色】:青\n",
  phrases: "〈名〉:東京\n〈空〉:【色】い\n",
  frame:
    "　|〈名〉《とうきょう》の《《空》》は12月、「〈空〉」。\n山田太郎《やまだたろう》と|《括弧》と123と7\n",
};

function compose(files: { words: string; phrases: string; frame: string }, seed: string) {
  return composeWithEngine({
    words: utf8(files.words),
    phrases: utf8(files.phrases),
    frame: utf8(files.frame),
    seed,
    language: "en",
  });
}

async function useFiles(
  page: Page,
  files: { words: string; phrases: string; frame: string },
): Promise<void> {
  await replaceText(page, "文字列.txt", files.words);
  await replaceText(page, "構文.txt", files.phrases);
  await replaceText(page, "構文２.txt", files.frame);
}

/** Turns a choice of the reading bar on or off, as a click does. */
async function setToggle(page: Page, name: "vertical" | "raw", on: boolean): Promise<void> {
  const toggle = page.locator(`button.toggle-${name}`);
  if ((await toggle.getAttribute("aria-pressed")) !== String(on)) await toggle.click();
}

/** The first composition's lines as a reader sees them: readings (and their brackets) left out. */
function readLines(page: Page): Promise<string[]> {
  return page.$$eval(".output .composition:first-child .line", (lines) =>
    lines.map((line) => {
      const copy = line.cloneNode(true) as HTMLElement;
      copy.querySelectorAll("rt, rp").forEach((each) => each.remove());
      return copy.textContent ?? "";
    }),
  );
}

const withoutEnding = (lines: string[]) => lines.map((line) => line.replace(/\n$/, ""));

describe("the reading view", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("ruby, emphasis dots and upright numbers come from the notation, and the raw switch shows it as typed", async () => {
    const { page } = opened;
    await setSeed(page, "ruby");
    await useFiles(page, notationFiles);
    const expected = withoutEnding((await compose(notationFiles, "ruby")).lines);
    await setToggle(page, "raw", false);
    await setToggle(page, "vertical", false);

    assert.deepEqual(await readLines(page), expected.map(shownText));
    assert.deepEqual(
      await page.$$eval(".output rt", (readings) => readings.map((each) => each.textContent)),
      ["とうきょう", "やまだたろう"],
    );
    // The piece inside a ruby base keeps its origin.
    assert.equal(
      await page.locator(".output ruby .piece").first().getAttribute("data-key"),
      "〈名〉",
    );
    assert.deepEqual(
      await page.$$eval(".output .emphasis", (marks) => marks.map((each) => each.textContent)),
      ["空"],
    );
    assert.equal(
      await page.locator(".output .upright").count(),
      0,
      "numbers stand upright only in vertical writing",
    );

    await setToggle(page, "vertical", true);
    assert.equal(
      await page.$eval(".output", (view) => getComputedStyle(view).writingMode),
      "vertical-rl",
    );
    // 12 stands upright; 123 and 7 stay as they are.
    assert.deepEqual(
      await page.$$eval(".output .upright", (numbers) => numbers.map((each) => each.textContent)),
      ["12"],
    );
    assert.equal(
      await page.$eval(".output .upright", (number) => getComputedStyle(number).textCombineUpright),
      "all",
    );
    assert.ok((await readLines(page))[0].startsWith("　"), "the paragraph's indent is kept");
    assert.deepEqual(await readLines(page), expected.map(shownText));
    await screenshot(page, "reading-notation-vertical-1360-en");

    await setToggle(page, "raw", true);
    assert.deepEqual(await readLines(page), expected);
    assert.equal(await page.locator(".output ruby, .output .emphasis").count(), 0);
    await setToggle(page, "raw", false);
    await setToggle(page, "vertical", false);
  });

  test("in vertical writing each piece keeps its origin, tells it on hover and focus, and the text scrolls to the left", async () => {
    const { page } = opened;
    // Enough lines of the example to run past the panel's width.
    const frame = example.frame.repeat(25);
    await useFiles(page, { ...example, frame });
    await setSeed(page, "columns");
    await setToggle(page, "vertical", true);
    assert.deepEqual(
      await shownOrigins(page),
      traceOrigins(await compose({ ...example, frame }, "columns")),
    );

    const piece = page.locator(".output .piece").first();
    await piece.hover();
    await page.locator(".tooltip").waitFor({ state: "visible" });
    assert.match(
      (await page.locator(".tooltip").textContent()) ?? "",
      new RegExp((await piece.getAttribute("data-key"))!),
    );

    const scrolled = () => page.$eval(".output", (view) => view.scrollLeft);
    assert.equal(await scrolled(), 0, "vertical text starts at the right");
    await page.mouse.wheel(0, 300);
    await page.waitForFunction(() => document.querySelector(".output")!.scrollLeft < 0);
    const afterWheel = await scrolled();
    await page.locator(".output").focus();
    await page.keyboard.press("PageDown");
    await page.waitForFunction(
      (before) => document.querySelector(".output")!.scrollLeft < before - 100,
      afterWheel,
    );
    await page.keyboard.press("PageUp");
    await page.waitForFunction(
      (before) => document.querySelector(".output")!.scrollLeft > before - 1,
      afterWheel,
    );

    // The arrow keys: down the column to the next piece, and left to the next one too.
    await page.locator(".output").focus();
    await page.keyboard.press("ArrowDown");
    const focusedIndex = () =>
      page.evaluate(() =>
        Array.from(document.querySelectorAll(".output .piece")).indexOf(
          document.activeElement as Element,
        ),
      );
    assert.equal(await focusedIndex(), 0);
    await page.keyboard.press("ArrowLeft");
    assert.equal(await focusedIndex(), 1);
    await page.keyboard.press("ArrowRight");
    assert.equal(await focusedIndex(), 0);
    assert.ok(
      await page.locator(".tooltip").isVisible(),
      "focusing a piece shows where it came from",
    );
    await page.keyboard.press("Escape");

    // A fault keeps the last good text, greyed, in the vertical view too.
    await replaceText(page, "文字列.txt", `a**:x\n${example.words}`);
    assert.deepEqual(await page.$eval(".output", (view) => [...view.classList].sort()), [
      "output",
      "stale",
      "vertical",
    ]);
    await replaceText(page, "文字列.txt", example.words);
    await replaceText(page, "構文２.txt", example.frame);
  });

  test("the choices of the view are kept for the next visit", async () => {
    const { page } = opened;
    await setToggle(page, "vertical", true);
    await setToggle(page, "raw", true);
    await page.reload();
    await waitForComposition(page, 0);
    assert.equal(await page.locator("button.toggle-vertical").getAttribute("aria-pressed"), "true");
    assert.equal(await page.locator("button.toggle-raw").getAttribute("aria-pressed"), "true");
    assert.deepEqual(
      await page.$eval(".output", (view) => view.classList.contains("vertical")),
      true,
    );
    await setToggle(page, "vertical", false);
    await setToggle(page, "raw", false);
    await page.reload();
    await waitForComposition(page, 0);
    assert.equal(
      await page.locator("button.toggle-vertical").getAttribute("aria-pressed"),
      "false",
    );
    assert.deepEqual(
      await page.$eval(".output", (view) => view.classList.contains("vertical")),
      false,
    );
  });

  test("each composition is counted under it as posting sites count, with its manuscript pages", async () => {
    const { page } = opened;
    await useFiles(page, { ...example, frame: "あ\n".repeat(21) });
    assert.equal(
      await page.locator(".output .counts").textContent(),
      "21 characters · 0 spaces and 21 line breaks apart · 2 manuscript pages of 20 × 20 (21 lines)",
    );
    await useFiles(page, { ...example, frame: "　|漢字《かんじ》と《《点》》。\n" });
    assert.equal(
      await page.locator(".output .counts").textContent(),
      "5 characters · 1 space and 1 line break apart · 1 manuscript page of 20 × 20 (1 line)",
    );
    await andComposed(page, () => page.click("button.compose-ten"));
    assert.equal(await page.locator(".output .composition .counts").count(), 10);
    await andComposed(page, () => page.click("button.compose-again"));
    await useFiles(page, example);
  });

  test("copy for posting copies the chosen composition, notation kept, with the line endings chosen", async () => {
    const { page } = opened;
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await setSeed(page, "copy");
    await useFiles(page, notationFiles);
    const expected = (await compose(notationFiles, "copy")).lines;
    for (const [ending, separator] of [
      ["crlf", "\r\n"],
      ["lf", "\n"],
    ]) {
      await page.selectOption(".line-ending-select", ending);
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await page.click("button.copy-for-posting");
      const copied = expected.map((line) => line.replace(/\n$/, separator)).join("");
      await page.waitForFunction(
        async (want) => (await navigator.clipboard.readText()) === want,
        copied,
      );
    }
    // After Compose 10 it copies the one chosen, still chosen once the view has changed.
    await andComposed(page, () => page.click("button.compose-ten"));
    await page.locator(".save-choice input").nth(2).check();
    await setToggle(page, "vertical", true);
    assert.equal(await page.locator(".save-choice input").nth(2).isChecked(), true);
    await page.click("button.copy-for-posting");
    const third = (await compose(notationFiles, "copy#3")).lines.join("");
    await page.waitForFunction(
      async (want) => (await navigator.clipboard.readText()) === want,
      third,
    );
    await setToggle(page, "vertical", false);
    await andComposed(page, () => page.click("button.compose-again"));
    await useFiles(page, example);
  });
});

/** A page of a PDF rendered in grey (poppler's pdftoppm): its size and whether a part is inked. */
function renderPage(pdf: string, pageNumber: number, dpi: number) {
  const prefix = join(mkdtempSync(join(tmpdir(), "sakubun-print-")), "page");
  execFileSync("pdftoppm", [
    "-gray",
    "-r",
    String(dpi),
    "-f",
    String(pageNumber),
    "-l",
    String(pageNumber),
    "-singlefile",
    pdf,
    prefix,
  ]);
  const bytes = readFileSync(`${prefix}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 40).toString("latin1"))!;
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pixels = bytes.subarray(header[0].length);
  const mm = dpi / 25.4;
  /** Whether any pixel in the rectangle (in millimetres from the top left) is dark. */
  const inked = (left: number, top: number, right: number, bottom: number) => {
    for (let y = Math.floor(top * mm); y < Math.min(height, bottom * mm); y++) {
      for (let x = Math.floor(left * mm); x < Math.min(width, right * mm); x++)
        if (pixels[y * width + x] < 128) return true;
    }
    return false;
  };
  return { width: width / mm, height: height / mm, inked };
}

/** The PDF's number of pages, and the size of its pages in millimetres, rounded. */
function pdfPages(pdf: string): { pages: number; size: string } {
  const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)!;
  const mm = (points: string) => Math.round((Number(points) / 72) * 25.4);
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(info)![1]), size: `${mm(width)} x ${mm(height)}` };
}

describe("printing from the reading view", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage({ locale: "ja-JP" });
    // The print dialog is the browser's: here the page prints to a PDF instead.
    await opened.page.evaluate(() => (window.print = () => {}));
  });
  after(async () => {
    await opened.close();
  });

  async function printToPdf(
    page: Page,
    name: string,
    settings: { paper: string; writing: string; columns: number; rows: number },
  ): Promise<string> {
    if (!(await page.locator(".print-form").isVisible()))
      await page.click(".print-options summary");
    await page.selectOption(".print-paper", settings.paper);
    await page.selectOption(".print-writing", settings.writing);
    await page.fill(".print-columns", String(settings.columns));
    await page.dispatchEvent(".print-columns", "change");
    await page.fill(".print-rows", String(settings.rows));
    await page.dispatchEvent(".print-rows", "change");
    await page.click("button.print-now");
    const path = join(buildDir, "screenshots", `${name}.pdf`);
    await page.pdf({ path, preferCSSPageSize: true, printBackground: true });
    return path;
  }

  test("25 lines of ten characters print on 2 pages of 20 x 20 A4, vertical from the right, numbered, nothing else on them", async () => {
    const { page } = opened;
    await useFiles(page, { ...example, frame: "あいうえおかきくけこ\n".repeat(25) });
    const pdf = await printToPdf(page, "reading-print-a4-vertical", {
      paper: "a4",
      writing: "vertical",
      columns: 20,
      rows: 20,
    });
    // A4 on its side.
    assert.deepEqual(pdfPages(pdf), { pages: 2, size: "297 x 210" });
    execFileSync("pdftoppm", [
      "-png",
      "-r",
      "60",
      "-f",
      "2",
      "-l",
      "2",
      "-singlefile",
      pdf,
      join(buildDir, "screenshots", "reading-print-a4-vertical-page2"),
    ]);
    const second = renderPage(pdf, 2, 60);
    // Five lines stand at the right of the text's 267 mm, where 20 lines take 13.35 mm each; the
    // characters run down from the top margin, ten of them in less than half of the 172 mm.
    assert.ok(second.inked(282 - 5 * 13.35, 15, 282, 15 + 10 * 8.6), "the five lines at the right");
    assert.ok(!second.inked(0, 0, 282 - 6 * 13.35, 180), "nothing left of them");
    assert.ok(!second.inked(0, 15 + 11 * 8.6, 297, 185), "nothing under the tenth character");
    assert.ok(!second.inked(0, 0, 297, 14), "no header");
    assert.ok(second.inked(140, 187, 157, 202), "the page number at the foot");
    assert.ok(!second.inked(0, 202, 297, 210), "no footer under it");
  });

  test("the paper, the writing and the grid chosen give the pages they should", async () => {
    const { page } = opened;
    await useFiles(page, { ...example, frame: "あいうえおかきくけこ\n".repeat(25) });
    // 25 lines of 10 in lines of 10, 5 a page: 5 pages of A6 standing.
    assert.deepEqual(
      pdfPages(
        await printToPdf(page, "reading-print-a6", {
          paper: "a6",
          writing: "horizontal",
          columns: 10,
          rows: 5,
        }),
      ),
      {
        pages: 5,
        size: "105 x 148",
      },
    );
    // In lines of 5, each paragraph takes 2 lines: 50 lines, 3 pages of 20 on B5 on its side.
    const b5 = await printToPdf(page, "reading-print-b5", {
      paper: "b5",
      writing: "vertical",
      columns: 5,
      rows: 20,
    });
    assert.deepEqual(pdfPages(b5), { pages: 3, size: "257 x 182" });
    // Horizontal writing on A4 standing: the first line runs across the top.
    const a4 = await printToPdf(page, "reading-print-a4-horizontal", {
      paper: "a4",
      writing: "horizontal",
      columns: 20,
      rows: 20,
    });
    assert.deepEqual(pdfPages(a4), { pages: 2, size: "210 x 297" });
    const first = renderPage(a4, 1, 60);
    assert.ok(first.inked(15, 15, 60, 30), "the first line at the top left");
    assert.ok(!first.inked(110, 15, 195, 280), "lines of ten leave the right half empty");
    // Ruby, emphasis and an upright number on paper, for a person to look at.
    await useFiles(page, notationFiles);
    const notation = await printToPdf(page, "reading-print-notation", {
      paper: "a4",
      writing: "vertical",
      columns: 20,
      rows: 20,
    });
    assert.equal(pdfPages(notation).pages, 1);
    execFileSync("pdftoppm", [
      "-png",
      "-r",
      "80",
      "-singlefile",
      notation,
      join(buildDir, "screenshots", "reading-print-notation-page1"),
    ]);
    await useFiles(page, example);
  });
});

for (const locale of ["en-US", "ja-JP"]) {
  describe(`the reading view (${locale})`, () => {
    test("at a phone's width and a laptop's, with ruby, emphasis, numbers and brackets; axe finds nothing", async () => {
      const opened = await openPage({ locale });
      try {
        const { page } = opened;
        await setToggle(page, "vertical", true);
        for (const [width, height] of [
          [390, 844],
          [1366, 768],
        ]) {
          await page.setViewportSize({ width, height });
          // On a phone the panels stack: the composed text is further down.
          await useFiles(page, example);
          await page.locator(".output-panel").scrollIntoViewIfNeeded();
          await screenshot(page, `reading-example-${width}-${locale}`);
          await useFiles(page, notationFiles);
          await page.locator(".output-panel").scrollIntoViewIfNeeded();
          await screenshot(page, `reading-notation-${width}-${locale}`);
        }
        await page.click(".print-options summary");
        await screenshot(page, `reading-print-options-${locale}`);
        await page.addScriptTag({
          content: readFileSync(
            new URL(import.meta.resolve("axe-core/axe.min.js")).pathname,
            "utf8",
          ),
        });
        const violations = await page.evaluate(async () => {
          const axe = (
            window as unknown as {
              axe: {
                run(): Promise<{
                  violations: { id: string; impact: string; nodes: { target: string[] }[] }[];
                }>;
              };
            }
          ).axe;
          const result = await axe.run();
          return result.violations.map((v) => ({
            id: v.id,
            impact: v.impact,
            targets: v.nodes.map((n) => n.target.join(" ")),
          }));
        });
        console.log(`axe in the reading view (${locale}): ${JSON.stringify(violations)}`);
        assert.deepEqual(violations, []);
      } finally {
        await opened.close();
      }
    });
  });
}
