// Times the engine module against the native program on one corpus folder under Node: loads
// the module, then pairs each compose() (with the trace, as the page asks for it) with a whole
// run of the native program in the folder, taking turns at going first, so that a busy moment
// spoils both alike. Prints "load_ms first_ms native_ms compose_ms ratio ok" on one line: the
// first compose() (which grows the module's memory for a text of this size, and is left out
// of the pairs), then the medians of the native runs, of the compose() calls and of the ratio
// within each pair.
//
//   node bench/web_compose.mjs ENGINE_MJS NATIVE_PROGRAM CORPUS_DIR RUNS
import { readFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";

const [enginePath, native, corpus, runs = "5"] = process.argv.slice(2);
const read = (name) => new Uint8Array(readFileSync(path.join(corpus, name)));
const inputs = { words: read("文字列.txt"), phrases: read("構文.txt"), frame: read("構文２.txt") };

let start = performance.now();
const { compose } = await import(pathToFileURL(enginePath).href);
await compose({ words: new Uint8Array(), phrases: new Uint8Array(), frame: new Uint8Array() });
const load = performance.now() - start;

let ok = true;

async function timeCompose(seed) {
  const begin = performance.now();
  const result = await compose({ ...inputs, seed: String(seed) });
  const elapsed = performance.now() - begin;
  if (!result.ok) {
    ok = false;
    process.stderr.write(`${corpus}: ${JSON.stringify(result.diagnostics).slice(0, 400)}\n`);
  }
  return elapsed;
}

function timeNative() {
  const begin = performance.now();
  const run = spawnSync(native, [], { cwd: corpus, stdio: ["ignore", "ignore", "pipe"] });
  const elapsed = performance.now() - begin;
  if (run.status !== 0) {
    ok = false;
    process.stderr.write(`${corpus}: the native program failed: ${run.stderr}\n`);
  }
  return elapsed;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const first = await timeCompose("first");
const nativeTimes = [];
const composeTimes = [];
const ratios = [];
for (let i = 0; i < Number(runs); ++i) {
  let n;
  let w;
  if (i % 2 === 0) {
    n = timeNative();
    w = await timeCompose(i);
  } else {
    w = await timeCompose(i);
    n = timeNative();
  }
  nativeTimes.push(n);
  composeTimes.push(w);
  ratios.push(w / n);
}
console.log(
  [load, first, median(nativeTimes), median(composeTimes)].map((t) => t.toFixed(1)).join(" "),
  median(ratios).toFixed(2),
  ok ? "ok" : "failed",
);
