// load() with the engine's WebAssembly given, as the page's worker gives it (compiled from the
// copy the page carries): the engine runs on it, and a WebAssembly that fails to compile fails
// the load instead of leaving it waiting. Each case in a worker thread of its own, so that
// each loads the module afresh.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";

import { engineUrl } from "./engine_paths.mjs";

// The WebAssembly inside the module, as the page's build takes it out.
const moduleText = readFileSync(fileURLToPath(engineUrl), "utf8");
const wasmBase64 = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/.exec(moduleText)[1];

function inWorker(body) {
  const source = `
    import { parentPort, workerData } from "node:worker_threads";
    const { compose, load } = await import(${JSON.stringify(engineUrl)});
    const utf8 = (text) => new TextEncoder().encode(text);
    const compile = (base64) => WebAssembly.compile(Buffer.from(base64, "base64"));
    try {
      ${body}
    } catch (error) {
      parentPort.postMessage({ error: String(error) });
    }`;
  const worker = new Worker(new URL(`data:text/javascript,${encodeURIComponent(source)}`), { workerData: wasmBase64 });
  return new Promise((resolve, reject) => {
    worker.once("message", (message) => worker.terminate().then(() => resolve(message)));
    worker.once("error", reject);
  });
}

test("composes with the WebAssembly given to load()", { timeout: 30_000 }, async () => {
  const result = await inWorker(`
    await load({ wasm: compile(workerData) });
    const result = await compose({ words: utf8("W:w\\n"), phrases: utf8("P:<W>\\n"),
                                   frame: utf8("P P\\n"), seed: "s" });
    parentPort.postMessage(result);`);
  assert.equal(result.ok, true, JSON.stringify(result));
  assert.deepEqual(result.lines, ["<w> <w>\n"]);
});

test("a WebAssembly that does not compile fails load() and every compose()", { timeout: 30_000 }, async () => {
  const outcome = await inWorker(`
    const broken = compile(workerData.slice(0, 4000));
    const failures = [];
    for (const attempt of [load({ wasm: broken }), compose({ words: utf8(""), phrases: utf8(""), frame: utf8("") })]) {
      failures.push(await attempt.then(() => "loaded", (error) => error instanceof WebAssembly.CompileError));
    }
    parentPort.postMessage(failures);`);
  assert.deepEqual(outcome, [true, true]);
});
