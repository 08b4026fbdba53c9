// Talks to the engine's worker. One composition at a time: a request made while one runs waits
// for it, and replaces any request still waiting, so that quick repeated requests compose only
// the last. A composition that keeps the engine busy for long after a newer request came (a key
// can, and cannot be interrupted from outside) is ended with its worker, and a fresh one starts.
import type { StartedEngine } from "../start/engine-start";
import type { WorkerReply, WorkerRequest } from "../worker/engine-worker";
import { type PageResult, pageResult } from "../protocol/composed-text";
import { InputSender, type PageInput } from "../protocol/page-input";

/** Raised for a composition that a later one replaced. */
export class Superseded extends Error {
  constructor() {
    super("superseded by a later composition");
  }
}

/** Raised for a composition stopped on request (stop()). */
export class Stopped extends Error {
  constructor() {
    super("stopped");
  }
}

interface Pending {
  id: number;
  /** Told how many compositions of a check are done. */
  progress?: (done: number) => void;
  resolve: (results: PageResult[]) => void;
  reject: (error: Error) => void;
}

interface Waiting extends Pending {
  inputs: PageInput[];
}

interface Running extends Waiting {
  /** Whether the worker was sent it: not before the worker says it runs. */
  sent: boolean;
  /** When the worker began it: null while its engine still loads. */
  started: number | null;
  size: number;
}

/**
 * How long a composition may run before a newer request ends it: at least this, and twice as
 * long as the last one without a fault took, so that a composition that is merely big (and
 * every request clicked while it runs) finishes, with no fresh worker to load, while one
 * caught in a key that runs into the engine's limit is ended soon. The time a worker spends
 * loading its engine does not count.
 */
const patience = 150;

export class EngineClient {
  private worker: Worker | null = null;
  /**
   * A second worker, made once a composition has run long, with its engine loaded by the time
   * the running one is ended: a writer who fixes a key that runs long gets the text at once.
   */
  private spare: Worker | null = null;
  private pending: Running | null = null;
  private waiting: Waiting | null = null;
  private patienceTimer: ReturnType<typeof setTimeout> | null = null;
  private nextId = 1;
  /** The workers that run their script, and those whose engine has loaded. */
  private readonly running = new WeakSet<Worker>();
  private readonly loaded = new WeakSet<Worker>();
  /** What each worker holds of the editors' texts, to send it only their changes. */
  private readonly senders = new WeakMap<Worker, InputSender>();
  /** How long the last composition that finished without a fault took, for one input. */
  private lastDuration = 0;
  /** How many compositions were ended with their worker so far. */
  ended = 0;

  /**
   * Takes over the worker that the page started (engine-start). `wasm` is the engine's
   * WebAssembly as the page carries it (carried-wasm), which each worker is given.
   */
  constructor(
    private readonly startedEngine: StartedEngine,
    private readonly wasm: string,
  ) {
    this.worker = this.adopt(startedEngine.worker);
    // Given its WebAssembly by the page already: what it is asked goes after that, at once.
    if (startedEngine.wasmGiven) this.running.add(startedEngine.worker);
    for (const reply of startedEngine.said) this.heard(startedEngine.worker, reply);
  }

  compose(inputs: PageInput[], progress?: (done: number) => void): Promise<PageResult[]> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      if (!this.pending) return this.send({ id, inputs, resolve, reject, progress });
      this.waiting?.reject(new Superseded());
      this.waiting = { id, inputs, resolve, reject, progress };
      this.losePatienceLater();
    });
  }

  /**
   * Ends the running composition, if any, with its worker (which is the only way to end it):
   * it fails with Stopped; a request waiting behind it then runs in the spare worker or a
   * fresh one.
   */
  stop(): void {
    if (this.pending) this.endRunning(new Stopped());
  }

  private send(request: Waiting): void {
    const worker = this.ensureWorker();
    // A check of many compositions takes as long as many: it says nothing of how long one takes.
    const size = request.inputs.reduce((sum, input) => sum + (input.analyse?.compositions ?? 1), 0);
    this.pending = { ...request, sent: false, started: null, size };
    if (this.running.has(worker)) this.sendPending(worker);
  }

  // A worker made by this page is sent the request only once it says it runs and has been
  // given the WebAssembly: a message to a worker that does not run yet waits in the browser
  // until this thread is free and the page drawn.
  private sendPending(worker: Worker): void {
    const pending = this.pending!;
    pending.sent = true;
    let sender = this.senders.get(worker);
    if (!sender) this.senders.set(worker, (sender = new InputSender()));
    const inputs = pending.inputs.map((input) => sender.sent(input));
    worker.postMessage({ kind: "compose", id: pending.id, inputs } satisfies WorkerRequest);
    if (this.loaded.has(worker)) this.started();
  }

  /** The pending composition runs from now on. */
  private started(): void {
    const pending = this.pending!;
    pending.started = performance.now();
    setTimeout(() => {
      if (this.pending === pending) this.spare ??= this.makeWorker();
    }, patience);
    if (this.waiting) this.losePatienceLater();
  }

  /** Ends the running composition once it has run too long, for the request waiting behind it. */
  private losePatienceLater(): void {
    const started = this.pending?.started;
    if (started === null || started === undefined) return;
    this.patienceTimer ??= setTimeout(
      () => {
        this.patienceTimer = null;
        if (this.pending) this.endRunning(new Superseded());
      },
      Math.max(0, started + Math.max(patience, 2 * this.lastDuration) - performance.now()),
    );
  }

  /** Sends the request that waited, if any, once nothing runs. */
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
    return this.adopt(new Worker(this.startedEngine.workerUrl));
  }

  private adopt(worker: Worker): Worker {
    worker.onmessage = (event: MessageEvent<WorkerReply>) => this.heard(worker, event.data);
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

  private heard(worker: Worker, reply: WorkerReply): void {
    if (reply.kind === "running") {
      if (this.running.has(worker)) return;
      this.running.add(worker);
      worker.postMessage({ kind: "wasm", base64: this.wasm } satisfies WorkerRequest);
      if (worker === this.worker && this.pending?.sent === false) this.sendPending(worker);
    } else if (reply.kind === "loaded") {
      this.loaded.add(worker);
      if (worker === this.worker && this.pending?.started === null) this.started();
    } else if (reply.kind === "progress") {
      if (worker === this.worker && this.pending?.id === reply.id)
        this.pending.progress?.(reply.done);
    } else if (worker === this.worker) {
      // A worker that failed may not have taken in all it was sent: it is sent whole texts.
      if (reply.kind === "failed") this.senders.delete(worker);
      this.settle(reply);
    }
  }

  /** Ends the running composition with its worker; the spare, if there is one, takes its place. */
  private endRunning(error: Error): void {
    this.ended++;
    this.worker?.terminate();
    this.worker = this.spare;
    this.spare = null;
    this.fail(error);
  }

  private settle(reply: Exclude<WorkerReply, { kind: "running" | "loaded" | "progress" }>): void {
    const pending = this.pending;
    if (!pending || pending.id !== reply.id) return;
    this.pending = null;
    if (reply.kind === "results") {
      if (pending.started !== null && reply.results.every((result) => result.ok)) {
        this.lastDuration = (performance.now() - pending.started) / Math.max(1, pending.size);
      }
      pending.resolve(reply.results.map(pageResult));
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
