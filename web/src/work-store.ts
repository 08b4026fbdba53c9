// Keeps the writer's work (the three files, the seed, the line ending) in the browser's storage
// as it is typed, and gives it back when the page opens again. Every tab of the page shares
// that storage, so a tab writes only over the work it last read or wrote itself: a second tab
// never silently replaces what the first one kept.

export interface Work {
  files: { words: string; phrases: string; frame: string };
  seed: string;
  lineEnding: "lf" | "crlf";
}

interface Kept extends Work {
  /// Goes up by one with every write, whichever tab made it.
  revision: number;
  tab: string;
}

export const storageKey = "sakubun.work";

export type KeepOutcome = "kept" | "changed-elsewhere" | "unavailable";

export interface WorkStoreEvents {
  /// Another tab kept its own work over the one this tab started from.
  changedElsewhere(): void;
  /// The storage cannot be used (blocked, or full): told once.
  unavailable(): void;
}

function isWork(value: unknown): value is Kept {
  if (typeof value !== "object" || value === null) return false;
  const kept = value as Partial<Kept>;
  const files = kept.files as Partial<Work["files"]> | undefined;
  return (
    typeof kept.revision === "number" &&
    typeof kept.seed === "string" &&
    (kept.lineEnding === "lf" || kept.lineEnding === "crlf") &&
    typeof files?.words === "string" &&
    typeof files.phrases === "string" &&
    typeof files.frame === "string"
  );
}

export class WorkStore {
  private readonly tab = crypto.randomUUID();
  private revision = 0;
  private toldUnavailable = false;
  private conflicted = false;

  constructor(
    private readonly storage: () => Storage,
    private readonly events: WorkStoreEvents,
  ) {
    window.addEventListener("storage", (event) => {
      if (event.key !== storageKey || this.conflicted) return;
      if (this.read()?.revision !== this.revision) {
        this.conflicted = true;
        this.events.changedElsewhere();
      }
    });
  }

  /// The work kept last, by any tab; null when there is none (or it cannot be read). This tab
  /// then writes over it, and over nothing newer.
  load(): Work | null {
    const kept = this.read();
    this.revision = kept?.revision ?? 0;
    this.conflicted = false;
    return kept && { files: kept.files, seed: kept.seed, lineEnding: kept.lineEnding };
  }

  /// Keeps `work` unless another tab has kept its own since this tab last read or wrote.
  keep(work: Work): KeepOutcome {
    let current: Kept | null;
    try {
      current = this.readOrThrow();
    } catch {
      return this.failed();
    }
    if ((current?.revision ?? 0) !== this.revision) {
      if (!this.conflicted) {
        this.conflicted = true;
        this.events.changedElsewhere();
      }
      return "changed-elsewhere";
    }
    return this.write(work);
  }

  /// Keeps `work` whatever another tab kept: the writer chose this tab's work.
  keepOverOthers(work: Work): KeepOutcome {
    try {
      this.revision = this.readOrThrow()?.revision ?? 0;
    } catch {
      return this.failed();
    }
    this.conflicted = false;
    return this.write(work);
  }

  private write(work: Work): KeepOutcome {
    const kept: Kept = { ...work, revision: this.revision + 1, tab: this.tab };
    try {
      this.storage().setItem(storageKey, JSON.stringify(kept));
    } catch {
      return this.failed();
    }
    this.revision = kept.revision;
    this.toldUnavailable = false;
    return "kept";
  }

  private read(): Kept | null {
    try {
      return this.readOrThrow();
    } catch {
      return null;
    }
  }

  private readOrThrow(): Kept | null {
    const text = this.storage().getItem(storageKey);
    if (text === null) return null;
    try {
      const value: unknown = JSON.parse(text);
      return isWork(value) ? value : null;
    } catch {
      return null;
    }
  }

  private failed(): KeepOutcome {
    if (!this.toldUnavailable) {
      this.toldUnavailable = true;
      this.events.unavailable();
    }
    return "unavailable";
  }
}
