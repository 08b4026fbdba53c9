// Gives the worker that engine-start started the engine's WebAssembly as soon as the parser has
// read it, from a small script right after it. A message to a worker that has not started yet
// goes to it as it starts; one posted later, once it runs, reaches it only when the page's
// thread is free and the page drawn, which the page's own script puts off for a while.
import type { WorkerRequest } from "../worker/engine-worker";

const started = globalThis.startedEngine;
const wasm = document.getElementById("engine-wasm")?.textContent;
if (started && wasm) {
  started.worker.postMessage({ kind: "wasm", base64: wasm } satisfies WorkerRequest);
  started.wasmGiven = true;
}
