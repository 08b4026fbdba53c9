// Times the reading view in headless chromium: switching between horizontal and vertical
// writing on the example and on a frame of a megabyte (from the click to the next frame
// painted), and, on the megabyte, the longest task on the page's thread while the vertical text
// is drawn and scrolled sideways through ten screens with the wheel. The longest task is
// taken from a Chromium trace, in wall time (which a machine busy with other work stretches)
// and in the page's CPU time; the target is 100 ms.
//
//   node reading-view.mjs [RUNS]     (bench/web-big-frame.sh --reading [RUNS])
import type { CDPSession, Page } from "playwright-core";
import { openPage } from "../tests/page-harness";
import { pickFrame, placeFrame } from "./megabyte-frame";
import { mainThreadTasks, printWorst, record } from "./page-trace";

const runs = Number(process.argv[2] ?? 3);

const painted = (page: Page) =>
  page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
  );

/**
 * Runs `action` and reports how long until the next frame was painted, and the longest task
 * meanwhile and in the `settle` ms after.
 */
async function measure(
  page: Page,
  session: CDPSession,
  action: () => Promise<unknown>,
  settle = 300,
) {
  let shownMs = 0;
  const trace = await record(
    session,
    ["devtools.timeline", "disabled-by-default-devtools.timeline"],
    async () => {
      const started = Date.now();
      await action();
      await painted(page);
      shownMs = Date.now() - started;
      await page.waitForTimeout(settle);
    },
  );
  const tasks = mainThreadTasks(trace);
  const longestTaskMs = Math.round(Math.max(0, ...tasks.map((task) => (task.dur ?? 0) / 1000)));
  const longestTaskCpuMs = Math.round(Math.max(0, ...tasks.map((task) => (task.tdur ?? 0) / 1000)));
  const switchMs = await page.evaluate(() => Number(document.body.dataset.lookMs ?? NaN));
  return {
    shownMs,
    switchInPageMs: switchMs,
    longestTaskMs,
    longestTaskCpuMs,
    elements: await page.evaluate(() => document.querySelectorAll("*").length),
  };
}

const toggleVertical = (page: Page) => page.click("button.toggle-vertical");

const rows: Record<string, string | number>[] = [];
for (let run = 0; run < runs; run++) {
  const opened = await openPage();
  const { page } = opened;
  const session = await page.context().newCDPSession(page);
  await page.hover("button.toggle-vertical");
  rows.push({
    case: "example: to vertical",
    ...(await measure(page, session, () => toggleVertical(page))),
  });
  rows.push({
    case: "example: to horizontal",
    ...(await measure(page, session, () => toggleVertical(page))),
  });

  await placeFrame(page);
  const before = await page.evaluate(() => Number(document.body.dataset.compositions ?? 0));
  await pickFrame(page);
  await page.waitForFunction(
    (count) =>
      Number(document.body.dataset.compositions ?? 0) > count &&
      document.body.dataset.status !== "composing",
    before,
    {
      timeout: 120_000,
    },
  );
  await page.waitForTimeout(1000);
  await page.hover("button.toggle-vertical");
  rows.push({
    case: "1 MB: to vertical",
    ...(await measure(page, session, () => toggleVertical(page), 1000)),
  });
  await page.hover(".output");
  rows.push({
    case: "1 MB vertical: 10 screens by wheel",
    ...(await measure(page, session, async () => {
      for (let screen = 0; screen < 10; screen++) {
        await page.mouse.wheel(0, 600);
        await page.waitForTimeout(50);
      }
    })),
  });
  rows.push({
    case: "1 MB vertical: Compose again",
    ...(await measure(
      page,
      session,
      async () => {
        const count = await page.evaluate(() => Number(document.body.dataset.compositions ?? 0));
        await page.click("button.compose-again");
        await page.waitForFunction(
          (before) => Number(document.body.dataset.compositions ?? 0) > before,
          count,
          { timeout: 120_000 },
        );
      },
      1000,
    )),
  });
  await page.hover("button.toggle-vertical");
  rows.push({
    case: "1 MB: to horizontal",
    ...(await measure(page, session, () => toggleVertical(page), 1000)),
  });
  await opened.close();
}
console.table(rows);
printWorst(rows, runs, 100, { wall: "longestTaskMs", CPU: "longestTaskCpuMs" });
