// A Chromium trace of the page while an action runs, through the DevTools protocol, and the
// tasks it shows on the page's main thread.
import type { CDPSession } from "playwright-core";

export interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  /** The thread's own CPU time, which a machine busy with other work does not stretch. */
  tdur?: number;
  pid: number;
  tid: number;
  id?: string;
  args?: Record<string, any>;
}

export async function record(
  session: CDPSession,
  categories: string[],
  action: () => Promise<unknown>,
): Promise<TraceEvent[]> {
  await session.send("Tracing.start", {
    transferMode: "ReturnAsStream",
    traceConfig: { includedCategories: categories },
  });
  await action();
  const complete = new Promise<string>((resolve) =>
    session.once("Tracing.tracingComplete", (event) => resolve(event.stream!)),
  );
  await session.send("Tracing.end");
  const stream = await complete;
  let text = "";
  for (;;) {
    const chunk = await session.send("IO.read", { handle: stream, size: 1 << 22 });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, "base64").toString() : chunk.data;
    if (chunk.eof) break;
  }
  await session.send("IO.close", { handle: stream });
  const parsed = JSON.parse(text);
  return Array.isArray(parsed) ? parsed : parsed.traceEvents;
}

/** "pid:tid" of every renderer's main thread. */
export function mainThreads(events: TraceEvent[]): Set<string> {
  const named = events.filter(
    (e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain",
  );
  return new Set(named.map((e) => `${e.pid}:${e.tid}`));
}

/** The tasks the renderers' main threads ran. */
export function mainThreadTasks(events: TraceEvent[]): TraceEvent[] {
  const mains = mainThreads(events);
  return events.filter(
    (e) =>
      e.ph === "X" &&
      (e.name === "RunTask" || e.name === "ThreadControllerImpl::RunTask") &&
      mains.has(`${e.pid}:${e.tid}`),
  );
}

/**
 * Prints the worst of each action (a row's `case`) over the runs: for each of `columns` (a
 * label and the row's field, a task's length in ms), the longest, and whether it is under
 * `targetMs`.
 */
export function printWorst(
  rows: Record<string, string | number>[],
  runs: number,
  targetMs: number,
  columns: Record<string, string>,
): void {
  const worst = new Map<string, Record<string, number>>();
  for (const row of rows) {
    const seen = worst.get(String(row.case)) ?? {};
    for (const field of Object.values(columns))
      seen[field] = Math.max(seen[field] ?? 0, Number(row[field]));
    worst.set(String(row.case), seen);
  }
  console.log(
    `longest task on the page's thread, the worst of ${runs} run(s); target < ${targetMs} ms`,
  );
  const width = Math.max(...[...worst.keys()].map((action) => action.length));
  for (const [action, figures] of worst) {
    const told = Object.entries(columns).map(
      ([label, field]) =>
        `${label} ${String(figures[field]).padStart(4)} ms: ${figures[field] < targetMs ? "pass" : "FAIL"}`,
    );
    console.log(`  ${action.padEnd(width)}  ${told.join("   ")}`);
  }
}
