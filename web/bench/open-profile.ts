// Where the time goes between opening the page and the example composed: records a Chromium
// trace of each opening and reads from it when each step ended (milliseconds from the start of
// the navigation), and the CPU time of each thread up to the text shown, which a machine busy
// with other work does not stretch as it stretches the wall time. Prints the median of RUNS
// openings (default 5).
//
//   node open-profile.mjs [RUNS]
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { launchOffline } from "../tests/chromium";
import { record, type TraceEvent } from "./page-trace";

declare const BUILD_DIR: string;
const runs = Number(process.argv[2] ?? 5);

const categories = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "v8",
  "v8.wasm",
  "disabled-by-default-v8.wasm.detailed",
  "loading",
  "blink.user_timing",
];

type Milestones = Record<string, number>;

/** The events of each thread that no other event of the thread contains: its tasks. */
function topLevel(events: TraceEvent[]): TraceEvent[] {
  const sorted = events
    .filter((e) => e.ph === "X")
    .sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
  const ends = new Map<string, number>();
  const tasks: TraceEvent[] = [];
  for (const e of sorted) {
    const thread = `${e.pid}:${e.tid}`;
    if (e.ts < (ends.get(thread) ?? -Infinity)) continue;
    tasks.push(e);
    ends.set(thread, e.ts + (e.dur ?? 0));
  }
  return tasks;
}

/**
 * What the page's thread spent its CPU time on, by the kind of the innermost trace event that
 * names it.
 */
const kinds: [string, RegExp][] = [
  [
    "parsing HTML",
    /^(ParseHTML|HTMLDocumentParser::|HTMLPreloadScanner::|TextResourceDecoder::|DecodedDataDocumentParser::)/,
  ],
  ["compiling scripts", /^(v8\.compile|v8\.compileModule)$/],
  [
    "style and layout",
    /^(UpdateLayoutTree|Layout|Document::UpdateStyleAndLayout|LocalFrameView::UpdateStyleAndLayout|Blink\.(Style|Layout))/,
  ],
  ["garbage collection", /^(MinorGC|MajorGC|V8\.GC)/],
  [
    "running scripts",
    /^(v8\.run|v8\.evaluateModule|v8\.callFunction|FunctionCall|EvaluateScript|RunMicrotasks|HandlePostMessage)$/,
  ],
  ["painting", /^(Paint|PrePaint|Layerize|Commit|UpdateLayer|PaintImage)/],
];

function cpuByKind(tasks: TraceEvent[]): Map<string, number> {
  const byKind = new Map<string, number>();
  const sorted = [...tasks].sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
  const open: { event: TraceEvent; kind: string; children: number }[] = [];
  const close = () => {
    const done = open.pop()!;
    byKind.set(
      done.kind,
      (byKind.get(done.kind) ?? 0) + Math.max(0, (done.event.tdur ?? 0) - done.children) / 1000,
    );
  };
  for (const e of sorted) {
    while (open.length && open.at(-1)!.event.ts + (open.at(-1)!.event.dur ?? 0) <= e.ts) close();
    const parent = open.at(-1);
    if (parent) parent.children += e.tdur ?? 0;
    const kind = kinds.find(([, pattern]) => pattern.test(e.name))?.[0] ?? parent?.kind ?? "other";
    open.push({ event: e, kind, children: 0 });
  }
  while (open.length) close();
  return byKind;
}

function milestones(events: TraceEvent[], composedAt: number): Milestones {
  const threadNames = new Map<string, string>();
  for (const e of events)
    if (e.ph === "M" && e.name === "thread_name")
      threadNames.set(`${e.pid}:${e.tid}`, e.args?.name);
  const threadOf = (e: TraceEvent) => threadNames.get(`${e.pid}:${e.tid}`) ?? "";
  const main = (e: TraceEvent) => threadOf(e) === "CrRendererMain";
  const worker = (e: TraceEvent) => threadOf(e).startsWith("DedicatedWorker");
  // The page's timeline starts where its performance.now() does (not the blank page's before it).
  const start = events.find(
    (e) =>
      e.name === "navigationStart" && String(e.args?.data?.documentLoaderURL).endsWith(".html"),
  )!.ts;
  const at = (us: number) => (us - start) / 1000;
  const end = (e: TraceEvent | undefined) => (e ? at(e.ts + (e.dur ?? 0)) : NaN);
  const first = (test: (e: TraceEvent) => boolean) =>
    events.filter((e) => e.ph === "X" && test(e)).sort((a, b) => a.ts - b.ts)[0];
  const composedUs = start + composedAt * 1000;

  const pageScripts = events.filter(
    (e) =>
      main(e) &&
      ((e.name === "EvaluateScript" && String(e.args?.data?.url ?? "").endsWith(".html")) ||
        e.name === "v8.evaluateModule"),
  );
  const workerThreads = new Set(
    events.filter((e) => worker(e) && e.ts < composedUs).map((e) => `${e.pid}:${e.tid}`),
  );
  const cpu = (test: (e: TraceEvent) => boolean) =>
    topLevel(events.filter((e) => test(e) && e.ts < composedUs)).reduce(
      (sum, e) => sum + (e.tdur ?? 0),
      0,
    ) / 1000;
  const mainCpu = cpuByKind(
    events.filter((e) => main(e) && e.ph === "X" && e.ts < composedUs && e.tdur !== undefined),
  );
  return {
    "HTML parsed (DOMContentLoaded)": at(
      events.filter((e) => main(e) && e.name === "domContentLoadedEventStart").at(-1)?.ts ?? NaN,
    ),
    "page's scripts ended": Math.max(...pageScripts.map(end)),
    "first paint": at(
      events.find((e) => main(e) && e.name === "firstPaint" && e.ts > start)?.ts ?? NaN,
    ),
    "worker thread started": at(first(worker)?.ts ?? NaN),
    "worker's script evaluated": end(first((e) => worker(e) && e.name === "EvaluateScript")),
    "wasm instantiated": end(first((e) => e.name === "wasm.SyncInstantiate")),
    "example composed and shown": composedAt,
    "workers started before it": workerThreads.size,
    "CPU ms, page's thread": cpu(main),
    ...Object.fromEntries(
      [...kinds.map(([kind]) => kind), "other"].map((kind) => [
        `  of which ${kind}`,
        mainCpu.get(kind) ?? 0,
      ]),
    ),
    "CPU ms, workers": cpu(worker),
    "CPU ms, wasm compiling off-thread": cpu(
      (e) => threadOf(e).startsWith("ThreadPool") && e.name.startsWith("wasm."),
    ),
  };
}

const recordShown = () => {
  new MutationObserver(() => {
    const store = window as unknown as { composedAt?: number };
    if (document.body.dataset.compositions && store.composedAt === undefined)
      store.composedAt = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-compositions"] });
};

const all: Milestones[] = [];
for (let run = 0; run < runs; run++) {
  const browser = await launchOffline();
  const page = await browser.context.newPage();
  await page.addInitScript(recordShown);
  const session = await browser.context.newCDPSession(page);
  const events = await record(session, categories, async () => {
    await page.goto(pathToFileURL(join(BUILD_DIR, "sakubun.html")).href);
    await page.waitForFunction(
      () => (window as unknown as { composedAt?: number }).composedAt !== undefined,
    );
  });
  const composedAt = await page.evaluate(
    () => (window as unknown as { composedAt: number }).composedAt,
  );
  all.push(milestones(events, composedAt));
  await browser.close();
}

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(
  `opening the page to the example composed, median of ${runs} (ms from the navigation's start)`,
);
for (const name of Object.keys(all[0])) {
  const values = all.map((row) => row[name]);
  console.log(
    `${name.padEnd(36)} ${median(values).toFixed(0).padStart(6)}   (${values.map((v) => v.toFixed(0)).join(" ")})`,
  );
}
