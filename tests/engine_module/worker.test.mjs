// The engine module in a worker thread, as the page runs it in a Web Worker.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Worker } from "node:worker_threads";

import { engineUrl } from "./engine_paths.mjs";

test("composes inside a worker", async () => {
  const source = `
    import { parentPort } from "node:worker_threads";
    const { compose } = await import(${JSON.stringify(engineUrl)});
    const utf8 = (text) => new TextEncoder().encode(text);
    const result = await compose({ words: utf8("W:w\\n"), phrases: utf8("P:<W>\\n"),
                                   frame: utf8("P P\\n"), seed: "s" });
    parentPort.postMessage(result);`;
  const worker = new Worker(new URL(`data:text/javascript,${encodeURIComponent(source)}`));
  const result = await new Promise((resolve, reject) => {
    worker.once("message", resolve);
    worker.once("error", reject);
  });
  await worker.terminate();
  assert.equal(result.ok, true);
  assert.deepEqual(result.lines, ["<w> <w>\n"]);
});
