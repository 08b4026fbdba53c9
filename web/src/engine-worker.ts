// The worker that runs the engine, so that a long composition never freezes the page. It takes
// a batch of inputs and answers with their results in order.
import { compose, load, type ComposeInput, type ComposeResult } from "sakubun-engine";

export interface ComposeRequest {
  id: number;
  inputs: ComposeInput[];
}

export type WorkerReply =
  | { kind: "results"; id: number; results: ComposeResult[] }
  | { kind: "failed"; id: number; message: string };

const scope = self as unknown as DedicatedWorkerGlobalScope;

// The engine loads while the page builds its editors, not after the first request arrives.
void load();

scope.onmessage = async (event: MessageEvent<ComposeRequest>) => {
  const { id, inputs } = event.data;
  try {
    const results: ComposeResult[] = [];
    for (const input of inputs) results.push(await compose(input));
    scope.postMessage({ kind: "results", id, results } satisfies WorkerReply);
  } catch (error) {
    scope.postMessage({ kind: "failed", id, message: String(error) } satisfies WorkerReply);
  }
};
