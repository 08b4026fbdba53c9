// The page's main paths in a second engine: Debian's firefox-esr, headless, driven over
// WebDriver BiDi by puppeteer-core, the page opened from disk with the network off (every
// request but file:, blob: and data: goes to a proxy that is not there, and is noted). It
// composes the example as the engine does, marks a fault typed beside a definition and
// takes it away when the fault is deleted, brings the work back after a reload, and checks a
// hundred compositions.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import puppeteer, { type Browser, type Page } from "puppeteer-core";
import {
  buildDir,
  composeWithEngine,
  editor,
  example,
  pageUrl,
  readKeptWork,
  utf8,
} from "./page-harness";

const compositions = (page: Page) =>
  page.evaluate(() => Number(document.body.dataset.compositions ?? 0));

async function waitForComposition(page: Page, before: number): Promise<void> {
  await page.waitForFunction(
    (count: number) =>
      Number(document.body.dataset.compositions ?? 0) > count &&
      document.body.dataset.status !== "composing" &&
      document.body.dataset.editors === "ready",
    { timeout: 30_000 },
    before,
  );
}

async function andComposed(page: Page, action: () => Promise<unknown>): Promise<void> {
  const before = await compositions(page);
  await action();
  await waitForComposition(page, before);
}

async function typeAtEnd(page: Page, file: string, typed: string): Promise<void> {
  await andComposed(page, async () => {
    await page.click(`${editor(file)} .cm-content`);
    await page.keyboard.down("Control");
    await page.keyboard.press("End");
    await page.keyboard.up("Control");
    await page.keyboard.type(typed);
  });
}

const shownLines = (page: Page) =>
  page.$$eval(".output .composition:first-child .line", (lines) =>
    lines.map((line) => line.textContent ?? ""),
  );
const editorText = (page: Page, file: string) =>
  page.$$eval(`${editor(file)} .cm-line`, (lines) =>
    lines.map((line) => line.textContent).join("\n"),
  );

describe("the page in Firefox ESR", () => {
  let browser: Browser;
  let page: Page;
  const profile = mkdtempSync(join(tmpdir(), "sakubun-firefox-"));
  const networkRequests: string[] = [];
  const pageErrors: string[] = [];
  const started = Date.now();

  before(async () => {
    browser = await puppeteer.launch({
      browser: "firefox",
      protocol: "webDriverBiDi",
      executablePath: "/usr/bin/firefox-esr",
      headless: true,
      userDataDir: profile,
      defaultViewport: { width: 1360, height: 860 },
      extraPrefsFirefox: {
        // Offline: anything that is not a local file goes to a proxy that is not there.
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1",
        "network.proxy.http_port": 9,
        "network.proxy.ssl": "127.0.0.1",
        "network.proxy.ssl_port": 9,
        "network.proxy.allow_hijacking_localhost": true,
        "intl.accept_languages": "en-US",
      },
    });
    page = (await browser.pages())[0] ?? (await browser.newPage());
    page.on("request", (request) => {
      if (!/^(file|blob|data):/.test(request.url())) networkRequests.push(request.url());
    });
    page.on("pageerror", (error) => pageErrors.push(String(error)));
    await page.goto(pageUrl());
    await waitForComposition(page, 0);
  });
  after(async () => {
    const version = await browser?.version();
    await browser?.close();
    rmSync(profile, { recursive: true, force: true });
    console.log(`${version}: the leg took ${((Date.now() - started) / 1000).toFixed(1)} s`);
    assert.deepEqual(pageErrors, [], "the page threw");
  });

  test("opened from disk with the network off, it composes the example as the engine does", async () => {
    await andComposed(page, async () => {
      await page.click(".seed-input");
      await page.keyboard.type("狐");
    });
    const expected = await composeWithEngine({
      words: utf8(example.words),
      phrases: utf8(example.phrases),
      frame: utf8(example.frame),
      seed: "狐",
    });
    assert.deepEqual(
      await shownLines(page),
      expected.lines.map((line) => line.replace(/\n$/, "")),
    );
    assert.deepEqual(networkRequests, []);
  });

  test("a bad key typed at the end of the words is marked with the program's diagnostic, and deleting it takes the mark away", async () => {
    await typeAtEnd(page, "文字列.txt", "a**:x");
    const mark = await page.$(`${editor("文字列.txt")} .cm-fault`);
    assert.ok(mark, "the fault is marked");
    assert.equal(await mark.evaluate((element) => element.textContent), "*");
    assert.match(
      await page.$eval(".fault-list", (list) => list.textContent ?? ""),
      /文字列\.txt:7:\d+: error: /,
    );
    await andComposed(page, async () => {
      for (let i = 0; i < 5; i++) await page.keyboard.press("Backspace");
    });
    assert.equal(await page.$(`${editor("文字列.txt")} .cm-fault`), null);
    assert.equal(await page.evaluate(() => document.body.dataset.status), "done");
  });

  test("a reload brings back the typed frame, the seed and the line ending", async () => {
    await page.select(".line-ending-select", "crlf");
    await typeAtEnd(page, "構文２.txt", "〈題〉の終わり");
    for (const started = Date.now(); ; await new Promise((resolve) => setTimeout(resolve, 200))) {
      const kept = await page.evaluate(readKeptWork, undefined);
      if (
        kept?.files.frame?.endsWith("〈題〉の終わり") &&
        kept.lineEnding === "crlf" &&
        kept.seed === "狐"
      )
        break;
      assert.ok(Date.now() - started < 30_000, "the typed frame is kept");
    }
    await page.reload();
    await waitForComposition(page, 0);
    assert.equal(await editorText(page, "構文２.txt"), `${example.frame}〈題〉の終わり`);
    assert.equal(
      await page.$eval(".seed-input", (input) => (input as HTMLInputElement).value),
      "狐",
    );
    assert.equal(
      await page.$eval(".line-ending-select", (select) => (select as HTMLSelectElement).value),
      "crlf",
    );
    assert.match(
      await page.$eval(".notice", (notice) => (notice as HTMLElement).innerText),
      /last visit is back/,
    );
  });

  test("Check 100 counts every definition line and says how many texts the example makes", async () => {
    await page.click("button.check-hundred");
    await page.waitForFunction(() => document.body.dataset.check === "done", { timeout: 30_000 });
    const summary = await page.$$eval(".check-summary p", (lines) =>
      lines.map((line) => line.textContent),
    );
    assert.equal(summary[0], "Definition lines used: 10 of 10, in 100 compositions.");
    assert.match(summary[1] ?? "", /different texts\.$/);
    assert.equal(
      await page.$$eval(`${editor("構文.txt")} .cm-coverage-count`, (marks) => marks.length),
      4,
    );
    await page.screenshot({
      path: join(buildDir, "screenshots", "firefox-check.png") as `${string}.png`,
    });
  });
});
