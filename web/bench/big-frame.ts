// Times the page on a frame of about a megabyte (20,000 lines that each hold the example's
// phrase keys): from opening it to the text shown, the engine's share of that, the longest task
// on the page's thread, the page's DOM elements and the renderer's memory; then the same for
// one more composition, Compose 10, typing five characters at the end of the frame, and fifty
// quick clicks on Compose again. The longest task counts everything the page's thread did from
// the action until 300 ms after the text was shown, the keeping of the work included.
//
//   node big-frame.mjs [RUNS]
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Page } from "playwright-core";
import { launchOffline } from "../tests/chromium";
import { pickFrame, placeFrame } from "./megabyte-frame";

declare const BUILD_DIR: string;
const runs = Number(process.argv[2] ?? 3);


const watchLongTasks = () => {
  const tasks: number[] = [];
  new PerformanceObserver((list) => list.getEntries().forEach((entry) => tasks.push(entry.duration))).observe({ type: "longtask", buffered: true });
  (window as unknown as { longTasks: number[] }).longTasks = tasks;
};

/// The resident memory of chromium's renderer processes, in MB.
function rendererMegabytes(): number {
  const table = execFileSync("ps", ["-eo", "rss=,args="], { encoding: "utf8" });
  let kilobytes = 0;
  for (const row of table.split("\n")) {
    if (row.includes("--type=renderer") && row.includes("chromium")) kilobytes += Number(row.trim().split(/\s+/)[0]);
  }
  return Math.round(kilobytes / 1024);
}

const compositions = (page: Page) => page.evaluate(() => Number(document.body.dataset.compositions ?? 0));

async function measure(page: Page, action: () => Promise<unknown>) {
  const before = await compositions(page);
  await page.evaluate(() => ((window as unknown as { longTasks: number[] }).longTasks.length = 0));
  const started = Date.now();
  await action();
  await page.waitForFunction(
    (count) => Number(document.body.dataset.compositions ?? 0) > count && document.body.dataset.status !== "composing",
    before,
    { timeout: 120_000 },
  );
  // The text is shown once the task that drew it has ended and a frame was painted.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const shown = Date.now() - started;
  await page.waitForTimeout(300);
  return page.evaluate((shownMs) => {
    const longTasks = (window as unknown as { longTasks: number[] }).longTasks;
    return {
      shownMs,
      engineMs: Number(document.body.dataset.engineMs ?? NaN),
      longestTaskMs: Math.round(Math.max(0, ...longTasks)),
      elements: document.querySelectorAll("*").length,
    };
  }, shown);
}

const rows: Record<string, string | number>[] = [];
for (let run = 0; run < runs; run++) {
  const browser = await launchOffline();
  const page = await browser.context.newPage();
  await page.addInitScript(watchLongTasks);
  await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
  await page.waitForFunction(() => Number(document.body.dataset.compositions ?? 0) >= 1);
  await placeFrame(page);
  const open = await measure(page, () => pickFrame(page));
  rows.push({ case: "open 1 MB frame", ...open, rendererMB: rendererMegabytes() });
  const one = await measure(page, () => page.click("button.compose-again"));
  rows.push({ case: "Compose again", ...one, rendererMB: rendererMegabytes() });
  const ten = await measure(page, () => page.click("button.compose-ten"));
  rows.push({ case: "Compose 10", ...ten, rendererMB: rendererMegabytes() });
  await page.click('.editor-panel[data-file="構文２.txt"] .cm-content');
  await page.keyboard.press("Control+End");
  const typing = await measure(page, async () => {
    for (const key of "words") await page.keyboard.press(key, { delay: 30 });
  });
  rows.push({ case: "type 5 characters", ...typing, rendererMB: rendererMegabytes() });
  const clicks = await measure(page, async () => {
    for (let click = 0; click < 50; click++) await page.click("button.compose-again");
  });
  rows.push({ case: "50 quick Compose again", ...clicks, rendererMB: rendererMegabytes() });
  await browser.close();
}
console.table(rows);
