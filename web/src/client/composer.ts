// Decides when to compose and with what: a little after the last edit, at once on a button, one
// composition or ten. Only the newest request's results reach the page.
import type { Language } from "sakubun-engine";
import type { PageResult } from "../protocol/composed-text";
import { type EngineClient, Superseded } from "./engine-client";
import type { FileContent, PageInput } from "../protocol/page-input";

export interface Inputs {
  words: FileContent;
  phrases: FileContent;
  frame: FileContent;
}

export interface Settings {
  seed: string; // empty: draws from crypto.getRandomValues
  language: Language;
}

export type Batch = "one" | "ten";

export interface ComposerEvents {
  started(batch: Batch): void;
  /** `engineMs`: how long the engine's worker took, from the request to its answer. */
  finished(
    batch: Batch,
    results: PageResult[],
    seeds: (string | undefined)[],
    engineMs: number,
  ): void;
  failed(message: string): void;
}

/** Keystrokes closer together than this make one composition. */
const editPause = 20;

/** The seeds of a batch: the seed field's for one composition, numbered after it for ten. */
export function batchSeeds(batch: Batch, seed: string): (string | undefined)[] {
  if (batch === "one") return [seed || undefined];
  return Array.from({ length: 10 }, (_, index) => (seed ? `${seed}#${index + 1}` : undefined));
}

/** What the engine is asked for a batch of `inputs`, and the seeds of its compositions. */
export function batchRequests(
  batch: Batch,
  inputs: Inputs,
  { seed, language }: Settings,
): { seeds: (string | undefined)[]; requests: PageInput[] } {
  const seeds = batchSeeds(batch, seed);
  return {
    seeds,
    requests: seeds.map((each) => ({
      ...inputs,
      language,
      ...(each === undefined ? {} : { seed: each }),
    })),
  };
}

export class Composer {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private latest = 0;

  constructor(
    private readonly client: EngineClient,
    private readonly inputs: () => Inputs,
    private readonly settings: () => Settings,
    private readonly events: ComposerEvents,
  ) {}

  /** After an edit: compose once the typing pauses. */
  scheduleAfterEdit(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.compose("one");
    }, editPause);
  }

  /**
   * Composes `inputs`, by default what the editors hold; `asked`: the engine's answer to the
   * requests of this batch, inputs and settings, if it was asked already.
   */
  async compose(
    batch: Batch,
    inputs = this.inputs(),
    asked?: Promise<PageResult[]>,
  ): Promise<void> {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const request = ++this.latest;
    const { seeds, requests } = batchRequests(batch, inputs, this.settings());
    this.events.started(batch);
    try {
      const since = performance.now();
      const results = await (asked ?? this.client.compose(requests));
      if (request === this.latest)
        this.events.finished(batch, results, seeds, performance.now() - since);
    } catch (error) {
      if (error instanceof Superseded || request !== this.latest) return;
      this.events.failed(String(error instanceof Error ? error.message : error));
    }
  }
}
