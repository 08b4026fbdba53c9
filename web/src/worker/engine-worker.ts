// The worker that runs the engine, so that a long composition never freezes the page. It says
// when it runs, is given the engine's WebAssembly then, says when the engine has loaded, and
// takes batches of inputs and answers with their results in order.
import { composePacked, load, type PackedComposeResult } from "sakubun-engine";
import { compileCarriedWasm } from "./carried-wasm";
import { InputEncoder, type SentInput } from "../protocol/page-input";

/** The engine's WebAssembly as the page carries it (carried-wasm). */
export interface EngineWasm {
  kind: "wasm";
  base64: string;
}

export interface ComposeRequest {
  kind: "compose";
  id: number;
  inputs: SentInput[];
}

export type WorkerRequest = EngineWasm | ComposeRequest;

export type WorkerReply =
  | { kind: "running" }
  | { kind: "loaded" }
  /** How many compositions of a check (an input with `analyse`) are done. */
  | { kind: "progress"; id: number; done: number }
  | { kind: "results"; id: number; results: PackedComposeResult[] }
  | { kind: "failed"; id: number; message: string };

const scope = self as unknown as DedicatedWorkerGlobalScope;
const encoder = new InputEncoder();

// The engine loads as soon as its WebAssembly arrives; a request that comes sooner waits for it.
let wasmArrived: (base64: string) => void = () => {};
const wasm = new Promise<string>((resolve) => (wasmArrived = resolve)).then(compileCarriedWasm);
load({ wasm }).then(
  () => scope.postMessage({ kind: "loaded" } satisfies WorkerReply),
  () => {}, // the requests that wait for the engine report how it failed
);

scope.onmessage = async (event: MessageEvent<WorkerRequest>) => {
  if (event.data.kind === "wasm") return wasmArrived(event.data.base64);
  const { id, inputs } = event.data;
  try {
    const results: PackedComposeResult[] = [];
    for (const input of inputs) {
      const encoded = encoder.encoded(input);
      if (encoded.analyse) {
        encoded.analyse = {
          ...encoded.analyse,
          progress: (done) =>
            scope.postMessage({ kind: "progress", id, done } satisfies WorkerReply),
        };
      }
      results.push(await composePacked(encoded));
    }
    // The text and its spans cross to the page as the engine packed them, without a copy.
    const buffers = results.flatMap(({ packed }) => [
      packed.units.buffer,
      packed.lineEnds.buffer,
      packed.spans.buffer,
      packed.spanStarts.buffer,
    ]);
    scope.postMessage({ kind: "results", id, results } satisfies WorkerReply, buffers);
  } catch (error) {
    scope.postMessage({ kind: "failed", id, message: String(error) } satisfies WorkerReply);
  }
};

scope.postMessage({ kind: "running" } satisfies WorkerReply);
