// Times the engine module on one corpus folder under Node: loading it, then composing with
// the trace, as the page does. Prints "load_ms median_ms ok" on one line.
//
//   node bench/web_compose.mjs ENGINE_MJS CORPUS_DIR RUNS
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";

const [enginePath, corpus, runs = "5"] = process.argv.slice(2);
const read = (name) => new Uint8Array(readFileSync(path.join(corpus, name)));
const inputs = { words: read("文字列.txt"), phrases: read("構文.txt"), frame: read("構文２.txt") };

let start = performance.now();
const { compose } = await import(pathToFileURL(enginePath).href);
await compose({ words: new Uint8Array(), phrases: new Uint8Array(), frame: new Uint8Array() });
const load = performance.now() - start;

const times = [];
let ok = true;
for (let i = 0; i < Number(runs); ++i) {
  start = performance.now();
  const result = await compose({ ...inputs, seed: String(i) });
  times.push(performance.now() - start);
  ok &&= result.ok;
  if (!result.ok) process.stderr.write(result.diagnostics);
}
times.sort((a, b) => a - b);
console.log(`${load.toFixed(0)} ${times[Math.floor(times.length / 2)].toFixed(0)} ${ok ? "ok" : "failed"}`);
