// Times "Check 100" in the page on the example: from the click to the counts shown, and the
// longest task on the page's thread meanwhile (the hundred compositions run in the worker).
//
//   node check.mjs [RUNS]
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { launchOffline } from "../tests/chromium";

declare const BUILD_DIR: string;
const runs = Number(process.argv[2] ?? 5);

const watchLongTasks = () => {
  const tasks: number[] = [];
  new PerformanceObserver((list) =>
    list.getEntries().forEach((entry) => tasks.push(entry.duration)),
  ).observe({ type: "longtask", buffered: true });
  (window as unknown as { longTasks: number[] }).longTasks = tasks;
};

const browser = await launchOffline();
const page = await browser.context.newPage();
await page.addInitScript(watchLongTasks);
await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
await page.waitForFunction(
  () =>
    Number(document.body.dataset.compositions ?? 0) >= 1 &&
    document.body.dataset.status === "done" &&
    document.body.dataset.editors === "ready",
);
const rows: { run: number; shownMs: number; inPageMs: number; longestTaskMs: number }[] = [];
for (let run = 0; run < runs; run++) {
  await page.fill(".seed-input", `bench ${run}`);
  await page.waitForFunction(() => document.body.dataset.status === "done");
  await page.evaluate(() => ((window as unknown as { longTasks: number[] }).longTasks.length = 0));
  const started = Date.now();
  await page.click("button.check-hundred");
  await page.waitForFunction(() => document.body.dataset.check === "done", undefined, {
    timeout: 60_000,
  });
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
  );
  const shownMs = Date.now() - started;
  const longestTaskMs = await page.evaluate(() =>
    Math.round(Math.max(0, ...(window as unknown as { longTasks: number[] }).longTasks)),
  );
  const inPageMs = await page.evaluate(() => Number(document.body.dataset.checkMs));
  rows.push({ run, shownMs, inPageMs, longestTaskMs });
}
await browser.close();
console.table(rows);
const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(
  `Check 100 on the example: median ${median(rows.map((row) => row.inPageMs))} ms from the click's handler to the counts in place, ` +
    `${median(rows.map((row) => row.shownMs))} ms from the driver's click to the next frame (target 300 ms)`,
);
