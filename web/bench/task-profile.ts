// Where the page's long tasks go: records a Chromium trace of opening the page (to the example
// composed), then, for the frame of a megabyte, of each step (opening the frame, one
// composition, Compose 10, typing a few characters) and
// prints every task on the page's thread over 50 ms with the trace events and the JavaScript
// functions that took its time. For finding causes; bench/web-big-frame.sh gives the figures.
//
//   node task-profile.mjs
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Page } from "playwright-core";
import { launchOffline } from "../tests/chromium";
import { pickFrame, placeFrame } from "./megabyte-frame";
import { mainThreads, mainThreadTasks, record, type TraceEvent } from "./page-trace";

declare const BUILD_DIR: string;

const categories = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.execute",
  "disabled-by-default-v8.cpu_profiler",
  "blink.user_timing",
];

function top(map: Map<string, number>, count: number): string {
  return [...map]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, us]) => `${(us / 1000).toFixed(1)} ${name}`)
    .join("\n      ");
}

function report(label: string, events: TraceEvent[]): void {
  const mains = mainThreads(events);
  const onMain = events.filter((e) => mains.has(`${e.pid}:${e.tid}`) && e.ph === "X");
  const tasks = mainThreadTasks(events);
  const long = tasks.filter((e) => (e.dur ?? 0) > 50_000);
  console.log(
    `\n== ${label}: ${tasks.length} tasks, ${long.length} over 50 ms, longest ${(Math.max(0, ...tasks.map((t) => t.dur ?? 0)) / 1000).toFixed(1)} ms`,
  );

  // The CPU profile's samples, with their stacks, on the main thread.
  const nodes = new Map<string, Map<number, { name: string; parent?: number }>>();
  const samples: { ts: number; stack: string[]; key: string }[] = [];
  const starts = new Map<string, number>();
  for (const e of events) {
    if (e.name === "Profile" && e.args?.data?.startTime !== undefined)
      starts.set(`${e.pid}:${e.id}`, e.args.data.startTime);
  }
  const clocks = new Map<string, number>();
  // A profile is named on the thread it samples; its chunks come from the profiler's thread.
  const mainProfiles = new Set(
    events
      .filter((x) => x.name === "Profile" && mains.has(`${x.pid}:${x.tid}`))
      .map((x) => `${x.pid}:${x.id}`),
  );
  const profileChunks = events.filter(
    (x) => x.name === "ProfileChunk" && mainProfiles.has(`${x.pid}:${x.id}`),
  );
  for (const e of profileChunks) {
    const key = `${e.pid}:${e.id}`;
    const data = e.args?.data;
    const table = nodes.get(key) ?? new Map();
    nodes.set(key, table);
    for (const node of data?.cpuProfile?.nodes ?? []) {
      const frame = node.callFrame;
      table.set(node.id, {
        name: `${frame.functionName || "(anonymous)"}${frame.url ? `@${frame.url.slice(-20)}:${frame.lineNumber}` : ""}`,
        parent: node.parent,
      });
    }
    let clock = clocks.get(key) ?? starts.get(key) ?? 0;
    const ids: number[] = data?.cpuProfile?.samples ?? [];
    const deltas: number[] = data?.timeDeltas ?? [];
    ids.forEach((id, index) => {
      clock += deltas[index] ?? 0;
      samples.push({ ts: clock, stack: [String(id)], key });
    });
    clocks.set(key, clock);
  }
  const stackOf = (key: string, id: number): string[] => {
    const table = nodes.get(key)!;
    const names: string[] = [];
    for (let at: number | undefined = id; at !== undefined; at = table.get(at)?.parent)
      names.push(table.get(at)?.name ?? "?");
    return names;
  };

  for (const task of long) {
    const end = task.ts + task.dur!;
    const inside = onMain.filter(
      (e) => e.ts >= task.ts && e.ts + (e.dur ?? 0) <= end && e !== task,
    );
    // Each event's own time, less the events nested inside it.
    const self = new Map<string, number>();
    const sorted = [...inside].sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
    const open: TraceEvent[] = [];
    const own = new Map<TraceEvent, number>();
    for (const e of sorted) {
      while (open.length && open.at(-1)!.ts + open.at(-1)!.dur! <= e.ts) open.pop();
      own.set(e, e.dur ?? 0);
      if (open.length) own.set(open.at(-1)!, own.get(open.at(-1)!)! - (e.dur ?? 0));
      open.push(e);
    }
    for (const [e, us] of own) self.set(e.name, (self.get(e.name) ?? 0) + us);
    const inclusive = new Map<string, number>();
    const leaf = new Map<string, number>();
    const within = samples.filter((s) => s.ts >= task.ts && s.ts <= end);
    const interval =
      within.length > 1 ? (within.at(-1)!.ts - within[0].ts) / (within.length - 1) : 0;
    for (const sample of within) {
      const stack = stackOf(sample.key, Number(sample.stack[0]));
      leaf.set(stack[0], (leaf.get(stack[0]) ?? 0) + interval);
      for (const name of new Set(stack)) inclusive.set(name, (inclusive.get(name) ?? 0) + interval);
    }
    console.log(`  task ${(task.dur! / 1000).toFixed(1)} ms`);
    console.log(`    events (self ms):\n      ${top(self, 8)}`);
    console.log(`    js functions, inclusive ms:\n      ${top(inclusive, 25)}`);
    console.log(`    js functions, self ms:\n      ${top(leaf, 12)}`);
  }
}

const compositions = (page: Page) =>
  page.evaluate(() => Number(document.body.dataset.compositions ?? 0));
async function composed(page: Page, action: () => Promise<unknown>): Promise<void> {
  const before = await compositions(page);
  await action();
  await page.waitForFunction(
    (count) =>
      Number(document.body.dataset.compositions ?? 0) > count &&
      document.body.dataset.status !== "composing",
    before,
    { timeout: 120_000 },
  );
  await page.waitForTimeout(700);
}

const browser = await launchOffline();
const page = await browser.context.newPage();
const session = await browser.context.newCDPSession(page);
report(
  "open the page",
  await record(session, categories, async () => {
    await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
    await page.waitForFunction(
      () =>
        Number(document.body.dataset.compositions ?? 0) >= 1 &&
        document.body.dataset.editors === "ready",
    );
  }),
);
const frameEditor = '.editor-panel[data-file="構文２.txt"]';
await placeFrame(page);
report(
  "open 1 MB frame",
  await record(session, categories, () => composed(page, () => pickFrame(page))),
);
report(
  "Compose again",
  await record(session, categories, () => composed(page, () => page.click("button.compose-again"))),
);
report(
  "Compose 10",
  await record(session, categories, () => composed(page, () => page.click("button.compose-ten"))),
);
await composed(page, () => page.click("button.compose-again"));
await page.click(`${frameEditor} .cm-content`);
await page.keyboard.press("Control+End");
report(
  "typing five characters",
  await record(session, categories, () =>
    composed(page, async () => {
      for (const key of "〈結び〉x") await page.keyboard.type(key, { delay: 80 });
    }),
  ),
);
await browser.close();
