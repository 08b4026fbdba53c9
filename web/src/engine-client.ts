// Talks to the engine's worker. One composition at a time: a request made while one runs waits
// for it, and replaces any request still waiting, so that quick repeated requests compose only
// the last. A composition that keeps the engine busy for long after a newer request came (a key
// can, and cannot be interrupted from outside) is ended with its worker, and a fresh one starts.
import type { ComposeResult } from "sakubun-engine";
import type { ComposeRequest, WorkerReply } from "./engine-worker";
import { unpackedLines, unpackedText } from "./packed-trace";
import type { PageInput } from "./page-input";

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
  inputs: PageInput[];
}

/// How long a composition may run before a newer request ends it: at least this, and twice as
/// long as the last one without a fault took, so that a composition that is merely big (and
/// every request clicked while it runs) finishes, with no fresh worker to load, while one
/// caught in a key that runs into the engine's limit is ended soon.
const patience = 150;

export class EngineClient {
  private worker: Worker | null = null;
  /// A second worker, made once a composition has run long, with its engine loaded by the time
  /// the running one is ended: a writer who fixes a key that runs long gets the text at once.
  private spare: Worker | null = null;
  private pending: (Pending & { started: number; size: number }) | null = null;
  private waiting: Waiting | null = null;
  private patienceTimer: ReturnType<typeof setTimeout> | null = null;
  private nextId = 1;
  /// How long the last composition that finished without a fault took, for one input.
  private lastDuration = 0;
  /// How many compositions were ended with their worker so far.
  ended = 0;

  /// `workerUrl` is a Blob URL of the bundled worker: a page opened from file:// has the null
  /// origin, and Chromium refuses workers from file:// URLs there.
  constructor(private readonly workerUrl: string) {
    // Started at once, so that the engine loads while the page builds its editors.
    this.ensureWorker();
  }

  compose(inputs: PageInput[]): Promise<ComposeResult[]> {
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
        Math.max(0, this.pending.started + Math.max(patience, 2 * this.lastDuration) - performance.now()),
      );
    });
  }

  private send({ id, inputs, resolve, reject }: Waiting): void {
    const worker = this.ensureWorker();
    // A check of many compositions takes as long as many: it says nothing of how long one takes.
    const size = inputs.reduce((sum, input) => sum + (input.analyse?.compositions ?? 1), 0);
    this.pending = { id, resolve, reject, started: performance.now(), size };
    worker.postMessage({ id, inputs } satisfies ComposeRequest);
    setTimeout(() => {
      if (this.pending?.id === id) this.spare ??= this.makeWorker();
    }, patience);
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
    this.worker ??= this.makeWorker();
    return this.worker;
  }

  private makeWorker(): Worker {
    const worker = new Worker(this.workerUrl);
    worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      if (worker === this.worker) this.settle(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      if (worker === this.spare) this.spare = null;
      if (worker !== this.worker) return;
      this.worker = null;
      this.fail(new Error(event.message || "the engine's worker stopped"));
    };
    return worker;
  }

  /// Ends the running composition with its worker; the spare, if there is one, takes its place.
  private restart(): void {
    this.ended++;
    this.worker?.terminate();
    this.worker = this.spare;
    this.spare = null;
    this.fail(new Superseded());
  }

  private settle(reply: WorkerReply): void {
    const pending = this.pending;
    if (!pending || pending.id !== reply.id) return;
    this.pending = null;
    if (reply.kind === "results") {
      if (reply.results.every((result) => result.ok)) {
        this.lastDuration = (performance.now() - pending.started) / Math.max(1, pending.size);
      }
      pending.resolve(
        reply.results.map(({ phrases, packedLines, packedText, ...rest }) => ({
          ...rest,
          lines: unpackedText(packedText),
          trace: { phrases, lines: unpackedLines(packedLines) },
        })),
      );
    } else {
      pending.reject(new Error(reply.message));
    }
    this.next();
  }

  private fail(error: Error): void {
    const pending = this.pending;
    this.pending = null;
    pending?.reject(error);
    this.next();
  }
}
