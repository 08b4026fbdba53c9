// Times the page on a frame of about a megabyte (20,000 lines that each hold the example's
// phrase keys): from opening it to the text shown, the engine's share of that, the longest task
// on the page's thread, the page's DOM elements and the renderer's memory; then the same for
// one more composition, Compose 10, typing five characters at the end of the frame, fifty
// quick clicks on Compose again, and Check 100. The longest task counts everything the page's
// thread did from the action until 300 ms after the text (or the check) was shown, the keeping
// of the work included: as the long-task API sees it (longestTaskMs) and as a Chromium trace
// sees it (longestTaskWallMs): wall times, which a machine busy with other work stretches; and
// as the page's own CPU time in that trace (longestTaskCpuMs). The target is 50 ms. With
// SAKUBUN_BIG_FRAME naming a file (bench/web-big-frame.sh --twenty makes 20 MB of real prose),
// also a character typed at the end of that frame, the keeping of the work that follows
// included.
//
//   node big-frame.mjs [RUNS]
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { CDPSession, Page } from "playwright-core";
import { launchOffline } from "../tests/chromium";
import { pickFrame, placeFrame } from "./megabyte-frame";
import { mainThreadTasks, printWorst, record } from "./page-trace";

declare const BUILD_DIR: string;
const runs = Number(process.argv[2] ?? 3);

const watchLongTasks = () => {
  const tasks: number[] = [];
  new PerformanceObserver((list) =>
    list.getEntries().forEach((entry) => tasks.push(entry.duration)),
  ).observe({ type: "longtask", buffered: true });
  (window as unknown as { longTasks: number[] }).longTasks = tasks;
};

/** The resident memory of chromium's renderer processes, in MB. */
function rendererMegabytes(): number {
  const table = execFileSync("ps", ["-eo", "rss=,args="], { encoding: "utf8" });
  let kilobytes = 0;
  for (const row of table.split("\n")) {
    if (row.includes("--type=renderer") && row.includes("chromium"))
      kilobytes += Number(row.trim().split(/\s+/)[0]);
  }
  return Math.round(kilobytes / 1024);
}

const compositions = (page: Page) =>
  page.evaluate(() => Number(document.body.dataset.compositions ?? 0));

/**
 * Times `action` until the text it composes is shown, or with `checked` until the check it
 * starts has shown its counts.
 */
async function measure(
  page: Page,
  session: CDPSession,
  action: () => Promise<unknown>,
  checked = false,
  settleMs = 300,
) {
  const before = await compositions(page);
  await page.evaluate(() => ((window as unknown as { longTasks: number[] }).longTasks.length = 0));
  let shown = 0;
  const trace = await record(
    session,
    ["devtools.timeline", "disabled-by-default-devtools.timeline"],
    async () => {
      const started = Date.now();
      await action();
      if (checked)
        await page.waitForFunction(() => document.body.dataset.check === "done", undefined, {
          timeout: 300_000,
        });
      else {
        await page.waitForFunction(
          (count) =>
            Number(document.body.dataset.compositions ?? 0) > count &&
            document.body.dataset.status !== "composing",
          before,
          { timeout: 120_000 },
        );
      }
      // The text is shown once the task that drew it has ended and a frame was painted.
      await page.evaluate(
        () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
      );
      shown = Date.now() - started;
      await page.waitForTimeout(settleMs);
    },
  );
  const tasks = mainThreadTasks(trace);
  const longestWall = Math.max(0, ...tasks.map((task) => (task.dur ?? 0) / 1000));
  const longestCpu = Math.max(0, ...tasks.map((task) => (task.tdur ?? 0) / 1000));
  const figures = await page.evaluate((shownMs) => {
    const longTasks = (window as unknown as { longTasks: number[] }).longTasks;
    return {
      shownMs,
      engineMs: Number(document.body.dataset.engineMs ?? NaN),
      longestTaskMs: Math.round(Math.max(0, ...longTasks)),
      elements: document.querySelectorAll("*").length,
    };
  }, shown);
  return {
    ...figures,
    longestTaskWallMs: Math.round(longestWall),
    longestTaskCpuMs: Math.round(longestCpu),
  };
}

const rows: Record<string, string | number>[] = [];
for (let run = 0; run < runs; run++) {
  const browser = await launchOffline();
  const page = await browser.context.newPage();
  await page.addInitScript(watchLongTasks);
  await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
  // The editors are built right after the first text is shown: not part of what is measured here.
  await page.waitForFunction(
    () =>
      Number(document.body.dataset.compositions ?? 0) >= 1 &&
      document.body.dataset.editors === "ready",
  );
  const session = await browser.context.newCDPSession(page);
  await placeFrame(page);
  // Playwright puts its own script into the page on its first click: not the page's work.
  await page.hover("button.compose-again");
  const open = await measure(page, session, () => pickFrame(page));
  rows.push({ case: "open 1 MB frame", ...open, rendererMB: rendererMegabytes() });
  const one = await measure(page, session, () => page.click("button.compose-again"));
  rows.push({ case: "Compose again", ...one, rendererMB: rendererMegabytes() });
  const ten = await measure(page, session, () => page.click("button.compose-ten"));
  rows.push({ case: "Compose 10", ...ten, rendererMB: rendererMegabytes() });
  await page.click('.editor-panel[data-file="構文２.txt"] .cm-content');
  await page.keyboard.press("Control+End");
  const typing = await measure(page, session, async () => {
    for (const key of "words") await page.keyboard.press(key, { delay: 30 });
  });
  rows.push({ case: "type 5 characters", ...typing, rendererMB: rendererMegabytes() });
  const clicks = await measure(page, session, async () => {
    for (let click = 0; click < 50; click++) await page.click("button.compose-again");
  });
  rows.push({ case: "50 quick Compose again", ...clicks, rendererMB: rendererMegabytes() });
  const check = await measure(page, session, () => page.click("button.check-hundred"), true);
  rows.push({ case: "Check 100", ...check, rendererMB: rendererMegabytes() });
  await browser.close();
}

const bigFrame = process.env.SAKUBUN_BIG_FRAME;
if (bigFrame) {
  const frame = readFileSync(bigFrame, "utf8");
  const megabytes = Math.round(Buffer.byteLength(frame) / 1e6);
  for (let run = 0; run < runs; run++) {
    const browser = await launchOffline();
    const page = await browser.context.newPage();
    await page.addInitScript(watchLongTasks);
    await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
    await page.waitForFunction(
      () =>
        Number(document.body.dataset.compositions ?? 0) >= 1 &&
        document.body.dataset.editors === "ready",
    );
    const session = await browser.context.newCDPSession(page);
    await placeFrame(page, frame);
    const before = await compositions(page);
    await pickFrame(page);
    await page.waitForFunction(
      (count) =>
        Number(document.body.dataset.compositions ?? 0) > count &&
        document.body.dataset.status !== "composing",
      before,
      {
        timeout: 300_000,
      },
    );
    // The opened frame is kept meanwhile, between other tasks.
    await page.waitForTimeout(15_000);
    await page.click('.editor-panel[data-file="構文２.txt"] .cm-content');
    await page.keyboard.press("Control+End");
    await page.waitForTimeout(1000);
    const typed = await measure(page, session, () => page.keyboard.press("x"), false, 3000);
    rows.push({
      case: `type 1 character, ${megabytes} MB`,
      ...typed,
      rendererMB: rendererMegabytes(),
    });
    await browser.close();
  }
}

console.table(rows);
printWorst(rows, runs, 50, {
  wall: "longestTaskMs",
  "trace wall": "longestTaskWallMs",
  CPU: "longestTaskCpuMs",
});
