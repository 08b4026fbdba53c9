// The engine's WebAssembly as the page carries it: gzipped and base64 at build time (as
// build.mjs does), unpacked and compiled in the worker. Under node, which has no
// Uint8Array.fromBase64, the bytes go through atob, as in browsers without it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { gzipSync } from "node:zlib";
import { bytesOfBase64, compileCarriedWasm } from "../src/worker/carried-wasm";

// (module (func (export "answer") (result i32) i32.const 42))
const answerModule = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f, 0x03,
  0x02, 0x01, 0x00, 0x07, 0x0a, 0x01, 0x06, 0x61, 0x6e, 0x73, 0x77, 0x65, 0x72, 0x00, 0x00, 0x0a,
  0x06, 0x01, 0x04, 0x00, 0x41, 0x2a, 0x0b,
]);

const carried = (bytes: Uint8Array) => gzipSync(bytes, { level: 9 }).toString("base64");

test("base64 of every length of tail comes back as its bytes", () => {
  for (const bytes of [
    [],
    [0],
    [0xff, 0x00],
    [0x61, 0x73, 0x6d],
    [0xfb, 0xff, 0xbf, 0x3e],
    [...answerModule],
  ]) {
    const base64 = Buffer.from(bytes).toString("base64");
    assert.deepEqual([...bytesOfBase64(base64)], bytes, base64);
  }
});

test("the WebAssembly carried gzipped compiles to the module it was", async () => {
  const module = await compileCarriedWasm(carried(answerModule));
  const instance = await WebAssembly.instantiate(module);
  assert.equal((instance.exports.answer as () => number)(), 42);
});

test("a carried WebAssembly cut short fails to compile", async () => {
  const whole = carried(answerModule);
  await assert.rejects(compileCarriedWasm(whole.slice(0, whole.length - 8)));
});
