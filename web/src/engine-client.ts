// Talks to the engine's worker. One composition at a time: a request made while one runs waits
// for it, and replaces any request still waiting, so that quick repeated requests compose only
// the last. A composition that keeps the engine busy for long after a newer request came (a key
// can, and cannot be interrupted from outside) is ended with its worker, and a fresh one starts.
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

interface Waiting extends Pending {
  inputs: ComposeInput[];
}

/// How long a composition may run before a newer request ends it: a quick one finishes and the
/// newer request follows at once, with no fresh worker to load.
const patience = 150;

export class EngineClient {
  private worker: Worker | null = null;
  private pending: (Pending & { started: number }) | null = null;
  private waiting: Waiting | null = null;
  private patienceTimer: ReturnType<typeof setTimeout> | null = null;
  private nextId = 1;

  /// `workerUrl` is a Blob URL of the bundled worker: a page opened from file:// has the null
  /// origin, and Chromium refuses workers from file:// URLs there.
  constructor(private readonly workerUrl: string) {
    // Started at once, so that the engine loads while the page builds its editors.
    this.ensureWorker();
  }

  compose(inputs: ComposeInput[]): Promise<ComposeResult[]> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      if (!this.pending) return this.send({ id, inputs, resolve, reject });
      this.waiting?.reject(new Superseded());
      this.waiting = { id, inputs, resolve, reject };
      this.patienceTimer ??= setTimeout(
        () => {
          this.patienceTimer = null;
          if (this.pending) this.restart();
        },
        Math.max(0, this.pending.started + patience - performance.now()),
      );
    });
  }

  private send({ id, inputs, resolve, reject }: Waiting): void {
    const worker = this.ensureWorker();
    this.pending = { id, resolve, reject, started: performance.now() };
    worker.postMessage({ id, inputs } satisfies ComposeRequest);
  }

  /// Sends the request that waited, if any, once nothing runs.
  private next(): void {
    if (this.patienceTimer !== null) clearTimeout(this.patienceTimer);
    this.patienceTimer = null;
    const waiting = this.waiting;
    this.waiting = null;
    if (waiting) this.send(waiting);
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
    this.next();
  }

  private fail(error: Error): void {
    const pending = this.pending;
    this.pending = null;
    pending?.reject(error);
    this.next();
  }
}
