// Times the check of many compositions in the engine module under Node, on one corpus folder:
// one composition with the trace (as the page composes), and the same with the counts of
// `COMPOSITIONS` compositions. Prints "one_ms with_counts_ms ratio", medians of RUNS.
//
//   node bench/web_check.mjs ENGINE_MJS CORPUS_DIR COMPOSITIONS RUNS
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { performance } from "node:perf_hooks";

const [enginePath, corpus, compositions = "10", runs = "5"] = process.argv.slice(2);
const read = (name) => new Uint8Array(readFileSync(path.join(corpus, name)));
const inputs = { words: read("文字列.txt"), phrases: read("構文.txt"), frame: read("構文２.txt") };
const { compose } = await import(pathToFileURL(enginePath).href);
await compose({ ...inputs, seed: "warm" });

const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
const one = [];
const counted = [];
for (let i = 0; i < Number(runs); ++i) {
  let start = performance.now();
  const plain = await compose({ ...inputs, seed: String(i) });
  one.push(performance.now() - start);
  start = performance.now();
  const result = await compose({
    ...inputs,
    seed: String(i),
    analyse: { compositions: Number(compositions) },
  });
  counted.push(performance.now() - start);
  if (!plain.ok || !result.analysis || result.analysis.compositions !== Number(compositions)) {
    process.stderr.write(`${corpus}: ${plain.diagnostics}${result.analysis?.fault ?? ""}\n`);
    process.exit(1);
  }
}
const [a, b] = [median(one), median(counted)];
// The counts alone: what the check adds to the composition it starts from.
console.log(`${a.toFixed(0)} ${b.toFixed(0)} ${((b - a) / a).toFixed(2)}`);
