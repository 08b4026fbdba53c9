// What the page tells of itself in the data attributes of its <body>: the one place that writes
// them. Its tests and benchmarks wait for these (data-status="done", data-editors="ready") and
// read its timings from them; the page itself reads back only what it wrote.

/** Everything the page tells, by the name of its data attribute (in camel case). */
export interface PageStatus {
  /** How the latest composition stands. */
  status: "composing" | "done" | "fault" | "engine-failed";
  /** How many times a composition has been shown. */
  compositions: number;
  /** The engine's time for the latest composition, in milliseconds. */
  engineMs: number;
  /** How many compositions the engine's client ended because they ran long. */
  compositionsEnded: number;
  /** Set once the editors are built in place of their files' first lines. */
  editors: "ready";
  /** The time the reading view took to change its look, in milliseconds. */
  lookMs: number;
  /** How Check 100 stands; absent when its counts were taken away. */
  check: "running" | "done" | "stopped" | "failed";
  /** From the click on Check 100 to its counts in place, in milliseconds. */
  checkMs: number;
}

/** Tells what `told` holds; a number is written to a tenth, `undefined` takes the attribute away. */
export function tellStatus(told: {
  [Name in keyof PageStatus]?: PageStatus[Name] | undefined;
}): void {
  for (const [name, value] of Object.entries(told)) {
    if (value === undefined) delete document.body.dataset[name];
    else
      document.body.dataset[name] =
        typeof value === "number" ? String(Math.round(value * 10) / 10) : value;
  }
}

/** What the page last told of `name`, or undefined. */
export function toldStatus(name: keyof PageStatus): string | undefined {
  return document.body.dataset[name];
}
