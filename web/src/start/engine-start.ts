// Starts the engine's worker as soon as the page's parser reaches this script, ahead of the
// engine's WebAssembly and the page's own script: the browser starts a worker only once the
// page's thread is free for a moment, which the parsing of what follows gives it, and the
// page's script then keeps it busy for a while. A script right after the WebAssembly gives it
// to the worker (engine-give-wasm), and the page's script takes the worker over
// (engine-client); what the worker says before that is kept here, since a message that comes
// while no one listens is lost.

export interface StartedEngine {
  /**
   * A Blob URL of the worker's source: a page opened from file:// has the null origin, and
   * Chromium refuses workers from file:// URLs there. The WebAssembly is not in it: making a
   * Blob of a megabyte of text holds the page's thread for tens of milliseconds.
   */
  workerUrl: string;
  worker: Worker;
  /** What the worker said before the page's script took it over. */
  said: WorkerReply[];
  /** Whether the worker has been given the engine's WebAssembly already (engine-give-wasm). */
  wasmGiven: boolean;
  /**
   * The work store's database, opened meanwhile: it takes the browser as long as the engine's
   * loading does, and the first text waits for both.
   */
  database: Promise<IDBDatabase> | null;
}

import type { WorkerReply } from "../worker/engine-worker";
import { openDatabase } from "../storage/work-store";

declare global {
  var startedEngine: StartedEngine | undefined;
}

// The worker's source is text in the page (see build.mjs), which this thread never parses.
const source = document.getElementById("engine-worker")?.textContent ?? "";
const workerUrl = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
const worker = new Worker(workerUrl);
const said: WorkerReply[] = [];
worker.onmessage = (event: MessageEvent<WorkerReply>) => said.push(event.data);
let database: Promise<IDBDatabase> | null = null;
try {
  database = openDatabase(window.indexedDB);
  database.catch(() => {}); // the work store says that the storage is unavailable
} catch {
  // No IndexedDB here: the work store finds that out itself.
}
globalThis.startedEngine = { workerUrl, worker, said, wasmGiven: false, database };
