// The worker that runs the engine, so that a long composition never freezes the page. It takes
// a batch of inputs and answers with their results in order.
import { compose, load, type ComposeInput, type ComposeResult } from "sakubun-engine";
import { packLines, type PackedLines } from "./packed-trace";

export interface ComposeRequest {
  id: number;
  inputs: ComposeInput[];
}

export type WorkerReply =
  | { kind: "results"; id: number; results: PackedResult[] }
  | { kind: "failed"; id: number; message: string };

/// A result whose lines' traces are packed (see packed-trace).
export interface PackedResult extends Omit<ComposeResult, "trace"> {
  phrases: ComposeResult["trace"]["phrases"];
  packedLines: PackedLines;
}

const scope = self as unknown as DedicatedWorkerGlobalScope;

// The engine loads while the page builds its editors, not after the first request arrives.
void load();

scope.onmessage = async (event: MessageEvent<ComposeRequest>) => {
  const { id, inputs } = event.data;
  try {
    const results: PackedResult[] = [];
    for (const input of inputs) {
      const { trace, ...rest } = await compose(input);
      results.push({ ...rest, phrases: trace.phrases, packedLines: packLines(trace.lines) });
    }
    const buffers = results.flatMap(({ packedLines }) => [packedLines.numbers.buffer, packedLines.starts.buffer]);
    scope.postMessage({ kind: "results", id, results } satisfies WorkerReply, buffers);
  } catch (error) {
    scope.postMessage({ kind: "failed", id, message: String(error) } satisfies WorkerReply);
  }
};
