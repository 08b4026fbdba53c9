// Talks to the engine's worker. One composition at a time: asking for another while one is
// running ends that worker and starts a fresh one, since a key can keep the engine busy for a
// long time and cannot be interrupted from outside.
import type { ComposeInput, ComposeResult } from "sakubun-engine";
import type { ComposeRequest, WorkerReply } from "./engine-worker";

/// Raised for a composition that a later one replaced.
export class Superseded extends Error {
  constructor() {
    super("superseded by a later composition");
  }
}

interface Pending {
  id: number;
  resolve: (results: ComposeResult[]) => void;
  reject: (error: Error) => void;
}

export class EngineClient {
  private worker: Worker | null = null;
  private pending: Pending | null = null;
  private nextId = 1;

  /// `workerUrl` is a Blob URL of the bundled worker: a page opened from file:// has the null
  /// origin, and Chromium refuses workers from file:// URLs there.
  constructor(private readonly workerUrl: string) {
    // Started at once, so that the engine loads while the page builds its editors.
    this.ensureWorker();
  }

  compose(inputs: ComposeInput[]): Promise<ComposeResult[]> {
    if (this.pending) this.restart();
    const worker = this.ensureWorker();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending = { id, resolve, reject };
      worker.postMessage({ id, inputs } satisfies ComposeRequest);
    });
  }

  private ensureWorker(): Worker {
    if (this.worker) return this.worker;
    const worker = new Worker(this.workerUrl);
    worker.onmessage = (event: MessageEvent<WorkerReply>) => this.settle(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new Error(event.message || "the engine's worker stopped"));
      this.worker?.terminate();
      this.worker = null;
    };
    this.worker = worker;
    return worker;
  }

  private restart(): void {
    this.worker?.terminate();
    this.worker = null;
    this.fail(new Superseded());
  }

  private settle(reply: WorkerReply): void {
    const pending = this.pending;
    if (!pending || pending.id !== reply.id) return;
    this.pending = null;
    if (reply.kind === "results") pending.resolve(reply.results);
    else pending.reject(new Error(reply.message));
  }

  private fail(error: Error): void {
    const pending = this.pending;
    this.pending = null;
    pending?.reject(error);
  }
}
