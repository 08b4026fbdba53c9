// One line drawn with its ruby, emphasis and upright numbers, in chromium on a blank page:
// the trace's pieces keep their origin where the notation cuts them, and a number stands
// upright only when it has exactly two half-width digits in the whole line, whichever pieces
// they are in.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";
import * as esbuild from "esbuild";
import type { Page } from "playwright-core";
import { launchOffline, type OfflineBrowser } from "./chromium";

let browser: OfflineBrowser;
let page: Page;

before(async () => {
  const bundle = await esbuild.build({
    stdin: {
      contents:
        'import { drawLine } from "./notation-line"; import { linePieces } from "./trace-spans"; Object.assign(window, { drawLine, linePieces });',
      resolveDir: join(import.meta.dirname, "../src/views"),
      loader: "ts",
    },
    bundle: true,
    format: "iife",
    write: false,
    logLevel: "warning",
  });
  browser = await launchOffline();
  page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.setContent("<!doctype html><div id=line></div>");
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
});

after(async () => {
  await browser.close();
});

/**
 * Draws `line` with one phrase over [start, end) and returns it written out: a piece as
 * {text}, ruby as [base/reading], emphasis as <text>, an upright number as ^text^.
 */
function drawn(
  line: string,
  phrase: [number, number] | null,
  look: { raw: boolean; upright: boolean },
): Promise<string> {
  return page.evaluate(
    ({ line, phrase, look }) => {
      const api = window as unknown as {
        drawLine(
          row: HTMLElement,
          body: string,
          pieces: unknown[],
          look: unknown,
          make: () => HTMLElement,
        ): void;
        linePieces(line: string, trace: unknown): unknown[];
      };
      const row = document.getElementById("line")!;
      row.replaceChildren();
      const trace = {
        spans: phrase ? [{ phrase: 0, start: phrase[0], end: phrase[1], words: [] }] : [],
      };
      api.drawLine(row, line, api.linePieces(line, trace), look, () => {
        const piece = document.createElement("span");
        piece.className = "piece";
        return piece;
      });
      const write = (node: Node): string => {
        if (!(node instanceof HTMLElement)) return node.textContent ?? "";
        const inner = Array.from(node.childNodes, write).join("");
        if (node.classList.contains("piece")) return `{${inner}}`;
        if (node.classList.contains("upright")) return `^${inner}^`;
        if (node.classList.contains("emphasis")) return `<${inner}>`;
        if (node.tagName === "RUBY")
          return `[${Array.from(node.childNodes)
            .filter((child) => !(child instanceof HTMLElement && /^R[TP]$/.test(child.tagName)))
            .map(write)
            .join("")}/${node.querySelector("rt")!.textContent}]`;
        return inner;
      };
      return Array.from(row.childNodes, write).join("");
    },
    { line, phrase, look },
  );
}

test("a piece the notation cuts keeps its origin on each side, and numbers of two digits stand upright", async () => {
  const plain = { raw: false, upright: false };
  const vertical = { raw: false, upright: true };
  for (const [line, phrase, look, expected] of [
    // A phrase over the ruby's bar, its base and what follows: the marks and reading go, the
    // piece is split round the ruby.
    ["|東京《とうきょう》都へ", [0, 12], plain, "[{東京}/とうきょう]{都へ}"],
    [
      "|東京《とうきょう》都へ",
      [0, 12],
      { raw: true, upright: false },
      "{|東京《とうきょう》都へ}",
    ],
    // A piece that starts inside the base.
    ["山田太郎《やまだたろう》", [1, 3], plain, "[山{田太}郎/やまだたろう]"],
    ["《《傍点》》の外", [3, 8], plain, "<傍{点}>{の外}"],
    ["12月と123と7と2024", null, vertical, "^12^月と123と7と2024"],
    ["12月", null, plain, "12月"],
    // A piece that cuts 123 leaves 23 as it is: it is part of a longer number.
    ["123と45", [0, 1], vertical, "{1}23と^45^"],
    ["|《括弧》と《《12》》", null, vertical, "《括弧》と<^12^>"],
    // Two digits that a word and the frame each gave stand upright together, in the piece with
    // an origin.
    ["12月", [0, 1], vertical, "{^12^}月"],
    ["第12回", [2, 3], vertical, "第{^12^}回"],
    ["12月", [0, 1], plain, "{1}2月"],
    // Full-width digits stand upright one to a square as they are: never combined.
    ["１２月と12", null, vertical, "１２月と^12^"],
  ] as const) {
    assert.equal(await drawn(line, phrase as [number, number] | null, look), expected, line);
  }
});
