// The page as a place to work: what is typed survives a reload and is not overwritten by a
// second tab, a folder's files are read and saved back in place, a text of a megabyte stays
// light, and the page is usable on a phone and with the keyboard alone.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import {
  andComposed,
  composeWithEngine,
  editor,
  example,
  forgetText,
  keptWork,
  type OpenedPage,
  openPage,
  pageUrl,
  rememberText,
  replaceText,
  screenshot,
  setSeed,
  shownLines,
  typeAtEnd,
  utf8,
  waitForComposition,
  waitForKept,
  withFolder,
} from "./page-harness";

/** The text of an editor as its lines show it (the tests' texts have no byte-order mark). */
const editorText = (page: Page, file: string) =>
  page.$$eval(`${editor(file)} .cm-line`, (lines) =>
    lines.map((line) => line.textContent).join("\n"),
  );

describe("work is kept in the browser", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("a reload brings back the files, the seed and the line ending, and says so", async () => {
    const { page } = opened;
    await setSeed(page, "kept");
    await page.selectOption(".line-ending-select", "crlf");
    await typeAtEnd(page, "構文２.txt", "〈題〉の終わり");
    await waitForKept(
      page,
      (kept) =>
        kept.files.frame!.endsWith("〈題〉の終わり") &&
        kept.seed === "kept" &&
        kept.lineEnding === "crlf",
      "the typed frame",
    );
    await page.reload();
    await waitForComposition(page, 0);
    assert.equal(await editorText(page, "構文２.txt"), `${example.frame}〈題〉の終わり`);
    assert.equal(await page.inputValue(".seed-input"), "kept");
    assert.equal(await page.inputValue(".line-ending-select"), "crlf");
    assert.match(await page.locator(".notice").innerText(), /last visit/);
    // The text shown is the kept work's, not the example's that the page asked for meanwhile.
    const kept = await composeWithEngine({
      ...files(),
      frame: utf8(`${example.frame}〈題〉の終わり`),
      seed: "kept",
      language: "en",
    });
    assert.deepEqual(
      await shownLines(page),
      kept.lines.map((line) => line.replace(/\r?\n$/, "")),
    );
    await screenshot(page, "restored-after-reload");

    // The example is one click (and a confirmation) away.
    page.once("dialog", (dialog) => void dialog.accept());
    await andComposed(page, () => page.click("button.load-example"));
    assert.equal(await editorText(page, "構文２.txt"), example.frame.replace(/\n$/, "\n"));
  });

  // The first text comes before the editors are built: its fault marks wait for them.
  test("work kept with a bad key opens with the key's fault marked in its editor", async () => {
    const { page } = opened;
    await replaceText(page, "文字列.txt", `${example.words}a**:x\n`);
    await waitForKept(page, (kept) => kept.files.words!.includes("a**:x"), "the bad key");
    await page.reload();
    await waitForComposition(page, 0);
    const mark = page.locator(`${editor("文字列.txt")} .cm-fault`);
    assert.equal(await mark.count(), 1);
    assert.equal(await mark.textContent(), "*");
    assert.match(
      await page.locator(`${editor("文字列.txt")} .cm-fault-band`).innerText(),
      /^error: /,
    );
    await replaceText(page, "文字列.txt", example.words);
  });

  test("a second tab does not overwrite the first one's work, and the first is told", async () => {
    const { page: first } = opened;
    await typeAtEnd(first, "構文２.txt", "一枚目");
    await waitForKept(
      first,
      (kept) => kept.files.frame!.endsWith("一枚目"),
      "the first tab's text",
    );

    const second = await first.context().newPage();
    await second.goto(pageUrl());
    await waitForComposition(second, 0);
    assert.ok(
      (await editorText(second, "構文２.txt")).endsWith("一枚目"),
      "the second tab starts from the kept work",
    );
    await typeAtEnd(second, "構文２.txt", "二枚目");
    await waitForKept(
      second,
      (kept) => kept.files.frame!.endsWith("二枚目"),
      "the second tab's text",
    );

    await first.locator(".notice button.keep-this-tab").waitFor();
    await typeAtEnd(first, "構文２.txt", "続き");
    await first.waitForTimeout(600);
    const stored = await keptWork(first);
    assert.ok(
      stored!.files.frame!.endsWith("二枚目"),
      "the first tab's typing did not replace the second's work",
    );

    await first.click(".notice button.keep-this-tab");
    await waitForKept(
      first,
      (kept) => kept.files.frame!.endsWith("一枚目続き"),
      "the first tab's work, chosen",
    );
    await second.close();
  });
});

describe("a folder opened and saved in place", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("Open folder reads the three files, and Save writes each back, 出力.txt beside them", async () => {
    const { page } = opened;
    const files = {
      "文字列.txt": "【色】:赤\n",
      "構文.txt": "〈文〉:【色】い花\n",
      "構文２.txt": "〈文〉が咲いた\n",
    };
    await withFolder(page, files);
    await page.reload();
    await waitForComposition(page, 0);
    await andComposed(page, () => page.click("button.open-folder"));
    assert.deepEqual(await shownLines(page), ["赤い花が咲いた"]);
    assert.match(await page.locator(".folder-name").innerText(), /作品/);

    await typeAtEnd(page, "構文２.txt", "〈文〉");
    const writes = () =>
      page.evaluate(
        () => (window as unknown as { folderForTests: { writes: string[] } }).folderForTests.writes,
      );
    assert.deepEqual(await writes(), [], "nothing is written before Save");
    await page.click(`${editor("構文２.txt")} button.save-file`);
    await page.waitForFunction(
      () =>
        (window as unknown as { folderForTests: { writes: string[] } }).folderForTests.writes
          .length === 1,
    );
    await page.selectOption(".line-ending-select", "crlf");
    await page.click("button.save-output");
    await page.waitForFunction(
      () =>
        (window as unknown as { folderForTests: { writes: string[] } }).folderForTests.writes
          .length === 2,
    );
    const text = (name: string) =>
      page.evaluate(
        (n) =>
          (
            window as unknown as { folderForTests: { text(n: string): string } }
          ).folderForTests.text(n),
        name,
      );
    assert.equal(await text("構文２.txt"), "〈文〉が咲いた\n〈文〉");
    assert.equal(await text("出力.txt"), "赤い花が咲いた\r\n赤い花");
    assert.deepEqual(await writes(), ["構文２.txt", "出力.txt"]);
    assert.equal(await text("文字列.txt"), files["文字列.txt"], "a file not saved is not touched");
    await screenshot(page, "folder-saved");
  });
});

describe("saving the composed text", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("while the files have a fault, the last good text stays dimmed and 出力.txt is not saved", async () => {
    const { page } = opened;
    await setSeed(page, "good");
    const good = await shownLines(page);
    await replaceText(page, "構文.txt", `${example.phrases}a**:x\n`);
    assert.deepEqual(await shownLines(page), good);
    assert.ok(await page.locator(".output.stale").isVisible());
    let downloads = 0;
    page.on("download", () => downloads++);
    await page.click("button.save-output");
    assert.match(await page.locator(".notice").innerText(), /Nothing was saved/);
    assert.equal(downloads, 0);
    await replaceText(page, "構文.txt", example.phrases);
    assert.equal(await page.locator(".output.stale").count(), 0);
  });

  test("after Compose 10 the chosen composition is saved, or all ten", async () => {
    const { page } = opened;
    await setSeed(page, "pick");
    await andComposed(page, () => page.click("button.compose-ten"));
    await page.locator(".output .composition").nth(3).locator("input[type=radio]").check();
    assert.match(await page.locator("button.save-output").innerText(), /composition 4/);
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.click("button.save-output"),
    ]);
    const fourth = await composeWithEngine({ ...files(), seed: "pick#4", language: "en" });
    assert.equal(readFileSync(await download.path(), "utf8"), fourth.lines.join(""));

    const [all] = await Promise.all([
      page.waitForEvent("download"),
      page.click("button.save-all-outputs"),
    ]);
    const saved = readFileSync(await all.path(), "utf8");
    for (let n = 1; n <= 10; n++) {
      const result = await composeWithEngine({ ...files(), seed: `pick#${n}`, language: "en" });
      assert.ok(
        saved.includes(`Composition ${n}\n${result.lines.join("")}`),
        `composition ${n} is in the file`,
      );
    }
  });
});

const files = () => ({
  words: utf8(example.words),
  phrases: utf8(example.phrases),
  frame: utf8(example.frame),
});

const bigFrame = `${Array.from({ length: 20000 }, (_, n) => `${n}〈書き出し〉〈情景〉〈結び〉、そして風の音だけが残った。`).join("\n")}\n`;

describe("a frame of a megabyte", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("is shown with a screenful of DOM and no long task on the page's thread", async () => {
    const { page } = opened;
    await page.evaluate(() => {
      const longTasks: number[] = [];
      new PerformanceObserver((list) =>
        list.getEntries().forEach((entry) => longTasks.push(entry.duration)),
      ).observe({ type: "longtask" });
      Object.assign(window, { longTasks });
    });
    // Opened from disk, as a text this size would be.
    forgetText("構文２.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("構文２.txt")} input[type=file]`, {
        name: "構文２.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(bigFrame),
      }),
    );
    const nodes = await page.evaluate(
      () => document.querySelector(".output")!.querySelectorAll("*").length,
    );
    assert.ok(nodes < 5000, `the output holds ${nodes} elements`);
    await andComposed(page, () => page.click("button.compose-ten"));
    const tenNodes = await page.evaluate(
      () => document.querySelector(".output")!.querySelectorAll("*").length,
    );
    assert.ok(tenNodes < 10000, `ten compositions hold ${tenNodes} elements`);

    // Scrolling to the end draws the last lines, and they are the engine's.
    await andComposed(page, () => page.click("button.compose-again"));
    await page.locator(".output").evaluate((output) => (output.scrollTop = output.scrollHeight));
    const lastLineDrawn = () =>
      page.waitForFunction(() =>
        Array.from(document.querySelectorAll(".output .line")).some((row) =>
          row.textContent!.startsWith("19999"),
        ),
      );
    await lastLineDrawn();
    // So does scrolling to the end of the text written vertically, at the left.
    await page.click("button.toggle-vertical");
    await page.locator(".output").evaluate((output) => (output.scrollLeft = -output.scrollWidth));
    await lastLineDrawn();
    await page.click("button.toggle-vertical");
    const longest = await page.evaluate(() =>
      Math.max(0, ...(window as unknown as { longTasks: number[] }).longTasks),
    );
    // A note for the closing figures; the limit itself is the benchmark's.
    console.log(
      `longest task on the page's thread: ${longest} ms; elements: ${nodes} (one), ${tenNodes} (ten)`,
    );
    await replaceText(page, "構文２.txt", example.frame);
  });

  test("is kept across a reload, and a keystroke in it writes a piece of it, not the megabyte", async () => {
    const { page } = opened;
    await page.evaluate(() => {
      const writes: [string, number][] = [];
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value: unknown, key?: IDBValidKey) {
        writes.push([
          String(key),
          typeof value === "string" ? value.length : JSON.stringify(value).length,
        ]);
        return put.call(this, value, key);
      };
      Object.assign(window, { storageWrites: writes });
    });
    const writes = () =>
      page.evaluate(() =>
        (window as unknown as { storageWrites: [string, number][] }).storageWrites.splice(0),
      );
    const workKept = () =>
      page.waitForFunction(() =>
        (window as unknown as { storageWrites: [string, number][] }).storageWrites.some(
          ([key]) => key === "work",
        ),
      );
    forgetText("構文２.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("構文２.txt")} input[type=file]`, {
        name: "構文２.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(bigFrame),
      }),
    );
    // The frame is kept whole. Waited for by what storage holds, not by the next write of the
    // work's entry, which an edit of the test before may still make; and not by what this
    // opening writes, since pieces kept of the same frame before are rightly not written again.
    await waitForKept(
      page,
      (kept) => kept.files.frame === `${bigFrame.length}:…${bigFrame.slice(-20)}`,
      "the whole frame",
      20,
    );
    await workKept();
    await writes();

    await typeAtEnd(page, "構文２.txt", "〈結び〉");
    await workKept();
    const typing = await writes();
    const pieces = typing.filter(([key]) => key !== "work");
    assert.ok(
      pieces.length <= 2 && typing.every(([, length]) => length < 100_000),
      `written: ${JSON.stringify(typing)}`,
    );

    await page.reload();
    await waitForComposition(page, 0);
    const [saved] = await Promise.all([
      page.waitForEvent("download"),
      page.click(`${editor("構文２.txt")} button.save-file`),
    ]);
    assert.equal(readFileSync(await saved.path(), "utf8"), `${bigFrame}〈結び〉`);
    rememberText("構文２.txt", `${bigFrame}〈結び〉`);
    await replaceText(page, "構文２.txt", example.frame);
  });
});

describe("any screen, any hand", () => {
  for (const [width, height] of [
    [390, 844],
    [768, 1024],
  ]) {
    test(`at ${width}×${height} no panel lies over another`, async () => {
      const opened = await openPage();
      try {
        const { page } = opened;
        await page.setViewportSize({ width, height });
        const boxes = await page.$$eval(".editor-panel, .output-panel, .fault-panel", (panels) =>
          panels.map((panel) => {
            const box = panel.getBoundingClientRect();
            return {
              name: panel.className,
              top: box.top + scrollY,
              bottom: box.bottom + scrollY,
              left: box.left,
              right: box.right,
            };
          }),
        );
        for (const [index, a] of boxes.entries()) {
          for (const b of boxes.slice(index + 1)) {
            const overlap =
              a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right;
            assert.ok(!overlap, `${a.name} and ${b.name} overlap: ${JSON.stringify([a, b])}`);
          }
        }
        await screenshot(page, `layout-${width}x${height}`);
      } finally {
        await opened.close();
      }
    });
  }

  test("Tab reaches every control, the Open buttons and the composed text; the arrows and Enter use the trace", async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      const reached: string[] = [];
      for (let step = 0; step < 40; step++) {
        await page.keyboard.press("Tab");
        reached.push(
          await page.evaluate(() => {
            const active = document.activeElement as HTMLElement | null;
            return active ? `${active.tagName.toLowerCase()}.${active.className}` : "";
          }),
        );
        if (reached.at(-1)!.startsWith("div.output")) break;
      }
      assert.ok(
        !reached.some((name) => name.startsWith("body")),
        `no stop on the page's body: ${reached.join(" ")}`,
      );
      assert.ok(
        reached.filter((name) => name.includes("open-file")).length === 3,
        `each Open… is reached: ${reached.join(" ")}`,
      );
      assert.ok(
        reached.at(-1)!.startsWith("div.output"),
        `the composed text is reached: ${reached.join(" ")}`,
      );

      await page.keyboard.press("ArrowRight");
      const tooltip = page.locator(".tooltip");
      await tooltip.waitFor({ state: "visible" });
      const key = await page.evaluate(
        () => (document.activeElement as HTMLElement).dataset.key ?? "",
      );
      assert.ok(
        (await tooltip.innerText()).includes(key),
        "the tooltip names the focused piece's key",
      );
      await page.keyboard.press("Enter");
      assert.ok(
        await page.evaluate(() => document.activeElement?.classList.contains("cm-content")),
        "Enter jumps into the editor",
      );
    } finally {
      await opened.close();
    }
  });

  test("the pointer can move from a piece onto its tooltip's link and follow it", async () => {
    const opened = await openPage();
    try {
      const { page } = opened;
      await page.locator(".output .piece").first().hover();
      const link = page.locator(".tooltip button.place").first();
      await link.waitFor({ state: "visible" });
      await link.hover();
      await page.waitForTimeout(400);
      assert.ok(await link.isVisible(), "the tooltip stays while the pointer is on it");
      await link.click();
      assert.ok(
        await page.evaluate(() => document.activeElement?.classList.contains("cm-content")),
      );
    } finally {
      await opened.close();
    }
  });

  for (const locale of ["en-US", "ja-JP"]) {
    test(`axe finds nothing serious or critical (${locale}), with a fault shown and a tooltip pinned`, async () => {
      const opened = await openPage({ locale });
      try {
        const { page } = opened;
        await page.addScriptTag({ content: readFileSync(axePath(), "utf8") });
        await replaceText(page, "文字列.txt", `a**:x\n${example.words}`);
        await page.locator(".output .piece").first().click();
        await page.locator(".tooltip").waitFor({ state: "visible" });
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
        console.log(`axe (${locale}): ${JSON.stringify(violations)}`);
        const serious = violations.filter((v) => v.impact === "serious" || v.impact === "critical");
        assert.deepEqual(serious, []);
      } finally {
        await opened.close();
      }
    });
  }
});

function axePath(): string {
  return new URL(import.meta.resolve("axe-core/axe.min.js")).pathname;
}
