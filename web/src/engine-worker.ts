// The worker that runs the engine, so that a long composition never freezes the page. It takes
// a batch of inputs and answers with their results in order.
import { compose, load, type ComposeResult } from "sakubun-engine";
import { packLines, type PackedLines, type PackedText, packText } from "./packed-trace";
import { InputEncoder, type PageInput } from "./page-input";

export interface ComposeRequest {
  id: number;
  inputs: PageInput[];
}

export type WorkerReply =
  | { kind: "results"; id: number; results: PackedResult[] }
  | { kind: "failed"; id: number; message: string };

/// A result whose lines and their traces are packed (see packed-trace).
export interface PackedResult extends Omit<ComposeResult, "trace" | "lines"> {
  phrases: ComposeResult["trace"]["phrases"];
  packedLines: PackedLines;
  packedText: PackedText;
}

const scope = self as unknown as DedicatedWorkerGlobalScope;
const encoder = new InputEncoder();

// The engine loads while the page builds its editors, not after the first request arrives.
void load();

scope.onmessage = async (event: MessageEvent<ComposeRequest>) => {
  const { id, inputs } = event.data;
  try {
    const results: PackedResult[] = [];
    for (const input of inputs) {
      const { trace, lines, ...rest } = await compose(encoder.encoded(input));
      results.push({ ...rest, phrases: trace.phrases, packedLines: packLines(trace.lines), packedText: packText(lines) });
    }
    const buffers = results.flatMap(({ packedLines, packedText }) => [packedLines.numbers.buffer, packedLines.starts.buffer, packedText.units.buffer, packedText.ends.buffer]);
    scope.postMessage({ kind: "results", id, results } satisfies WorkerReply, buffers);
  } catch (error) {
    scope.postMessage({ kind: "failed", id, message: String(error) } satisfies WorkerReply);
  }
};
