// The check of many compositions as a writer uses it: the counts beside the definition lines,
// a definition that matched nothing dimmed with its reason, the summary, and the counts gone
// once the text they were made for is edited.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import {
  andComposed,
  editor,
  example,
  forgetText,
  type OpenedPage,
  openPage,
  replaceText,
  screenshot,
  setSeed,
} from "./page-harness";

async function check(page: Page): Promise<void> {
  await page.click("button.check-hundred");
  await page.waitForFunction(() => document.body.dataset.check === "done", undefined, {
    timeout: 20_000,
  });
}

const counts = (page: Page, file: string) =>
  page.$$eval(`${editor(file)} .cm-coverage-count`, (marks) =>
    marks.map((mark) => [mark.textContent, mark.getAttribute("title")]),
  );

describe("Check 100", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
    await setSeed(opened.page, "check");
  });
  after(async () => {
    await opened.close();
  });

  test("the example: every definition line counted and used, and how many texts it can make", async () => {
    const { page } = opened;
    await check(page);
    const words = await counts(page, "文字列.txt");
    const phrases = await counts(page, "構文.txt");
    assert.equal(words.length, 6);
    assert.deepEqual(
      phrases.map(([count]) => count),
      ["100", "100", "100", "100"],
    );
    assert.match(phrases[0][1]!, /^matched in 100 of 100 compositions, 100 times in all$/);
    assert.equal(await page.locator(".cm-coverage-unused-line, .cm-coverage-unused").count(), 0);
    assert.deepEqual(
      await page
        .$$eval(".check-summary p", (lines) => lines.map((line) => line.textContent))
        .then((l) => l.slice(0, 2)),
      [
        "Definition lines used: 10 of 10, in 100 compositions.",
        "About 240 million different texts.",
      ],
    );
    await screenshot(page, "check-example");
  });

  test("a definition typed in that matches nothing is dimmed with its reason, and an edit takes the counts away", async () => {
    const { page } = opened;
    forgetText("文字列.txt");
    await andComposed(page, async () => {
      await page.click(`${editor("文字列.txt")} .cm-content`);
      await page.keyboard.press("Control+End");
      await page.keyboard.type("【雲】:白,灰");
    });
    await check(page);
    const line = page.locator(`${editor("文字列.txt")} .cm-coverage-unused-line`);
    assert.equal(await line.count(), 1);
    assert.equal(await line.textContent(), "【雲】:白,灰");
    assert.equal(await line.getAttribute("title"), "matched in none of 100 compositions");
    assert.deepEqual((await counts(page, "文字列.txt")).at(-1), [
      "0",
      "matched in none of 100 compositions",
    ]);
    assert.match(
      (await page.textContent(".check-summary")) ?? "",
      /Definition lines used: 10 of 11/,
    );
    await screenshot(page, "check-unused-line");

    await andComposed(page, async () => {
      await page.click(`${editor("文字列.txt")} .cm-content`);
      await page.keyboard.press("Control+End");
      await page.keyboard.type("x");
    });
    assert.equal(await page.locator(".cm-coverage-count").count(), 0);
    assert.equal(await page.locator(".check-summary").isHidden(), true);
  });

  test("a slip found by the check is marked where it is and listed with its place", async () => {
    const { page } = opened;
    forgetText("文字列.txt");
    await andComposed(page, async () => {
      await page.click(`${editor("文字列.txt")} .cm-content`);
      await page.keyboard.press("Control+Home");
      await page.keyboard.press("End");
      // The first line's list, typed again with 「、」 as an input method gives it.
      await page.keyboard.press("Shift+Home");
      await page.keyboard.type("【季節】:春、夏");
    });
    await check(page);
    const marked = page.locator(`${editor("文字列.txt")} .cm-fault-note[data-line="1"]`);
    assert.equal(await marked.count(), 1);
    assert.equal(await marked.getAttribute("data-column"), "7");
    assert.equal(await marked.textContent(), "、");
    assert.match(
      (await page.locator(".check-notes li").first().textContent()) ?? "",
      /^文字列\.txt:1:7 note: the word key "【季節】" has a single word, "春、夏"/,
    );
    await screenshot(page, "check-slip-note");

    // With counts, a dimmed line, a note and the summary shown: nothing serious for axe.
    await page.addScriptTag({
      content: readFileSync(new URL(import.meta.resolve("axe-core/axe.min.js")).pathname, "utf8"),
    });
    const serious = await page.evaluate(async () => {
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
      return result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map((v) => ({ id: v.id, targets: v.nodes.map((n) => n.target.join(" ")) }));
    });
    assert.deepEqual(serious, []);
  });

  test("an edit while a check runs drops the check, and the edited text is composed", async () => {
    const { page } = opened;
    // A frame of 20,000 lines: a hundred compositions of it keep the worker busy for a while.
    const frame = `${Array.from({ length: 20000 }, (_, n) => `${n}〈書き出し〉〈情景〉`).join("\n")}\n`;
    forgetText("構文２.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("構文２.txt")} input[type=file]`, {
        name: "構文２.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(frame),
      }),
    );
    await page.click("button.check-hundred");
    await page.waitForFunction(() => document.body.dataset.check === "running");
    await andComposed(page, async () => {
      await page.click(`${editor("構文.txt")} .cm-content`);
      await page.keyboard.press("Control+End");
      await page.keyboard.type("〈空〉:x");
    });
    assert.equal(await page.evaluate(() => document.body.dataset.check), undefined);
    assert.equal(await page.locator(".check-summary").isHidden(), true);
    assert.equal(await page.locator(".cm-coverage-count").count(), 0);
  });

  test("a grammar that can make more texts than a double holds: the summary says more than 10^N, and shows the rest", async () => {
    const { page } = opened;
    // 300 phrase keys of 12 alternatives, a word key of 9 in each: 108^300, about 10^610.
    const phrases = Array.from(
      { length: 300 },
      (_, k) => `〈名${k}〉:${Array.from({ length: 12 }, (_, a) => `【語】${a}`).join(",")}\n`,
    ).join("");
    const frame = Array.from({ length: 300 }, (_, k) => `〈名${k}〉\n`).join("");
    await replaceText(page, "文字列.txt", "【語】:一,二,三,四,五,六,七,八,九\n");
    await replaceText(page, "構文.txt", phrases);
    await replaceText(page, "構文２.txt", frame);
    await check(page);
    const summary = await page.$$eval(".check-summary p", (lines) =>
      lines.map((line) => line.textContent),
    );
    console.log(`summary: ${JSON.stringify(summary)}`);
    assert.deepEqual(summary.slice(0, 2), [
      "Definition lines used: 301 of 301, in 100 compositions.",
      "More than 10⁶¹⁰ different texts.",
    ]);
    assert.match(summary[2]!, /^Most of the variety comes from: 〈名0〉 ×108, 〈名1〉 ×108, /);
    assert.deepEqual(
      (await counts(page, "構文.txt")).slice(0, 2).map(([count]) => count),
      ["100", "100"],
    );
    await screenshot(page, "check-past-double");
    await replaceText(page, "文字列.txt", example.words);
    await replaceText(page, "構文.txt", example.phrases);
    await replaceText(page, "構文２.txt", example.frame);
  });

  test("a long check shows how many of the hundred are done, and Stop ends it with nothing of it shown as counted", async () => {
    const { page } = opened;
    const frame = `${Array.from({ length: 60000 }, (_, n) => `${n}〈書き出し〉〈情景〉〈結び〉`).join("\n")}\n`;
    forgetText("構文２.txt");
    await andComposed(page, () =>
      page.setInputFiles(`${editor("構文２.txt")} input[type=file]`, {
        name: "構文２.txt",
        mimeType: "text/plain",
        buffer: Buffer.from(frame),
      }),
    );
    await page.click("button.check-hundred");
    await page.waitForFunction(
      () =>
        Number(document.querySelector<HTMLProgressElement>(".check-summary progress")?.value) >= 2,
      undefined,
      { timeout: 60_000 },
    );
    const shown = await page.locator(".check-progress").innerText();
    const done = Number(/(\d+) of 100 composed/.exec(shown)?.[1]);
    assert.ok(done >= 2 && done < 100, shown);
    await screenshot(page, "check-progress");
    await page.click("button.check-stop");
    await page.waitForFunction(() => document.body.dataset.check === "stopped");
    const stopped = await page.locator(".check-summary").innerText();
    console.log(`stopped: ${stopped}`);
    assert.match(
      stopped,
      /^Check stopped after (\d+) of 100 compositions: what it counted so far is not shown\./,
    );
    assert.ok(Number(/after (\d+)/.exec(stopped)![1]) >= done);
    assert.equal(await page.locator(".cm-coverage-count").count(), 0);
    assert.doesNotMatch(stopped, /Definition lines used|different texts/);
    // The engine is there for what comes next.
    await andComposed(page, () => page.click("button.compose-again"));
    await check(page);
    assert.match(await page.locator(".check-summary").innerText(), /in 100 compositions/);
    await replaceText(page, "構文２.txt", example.frame);
  });
});
