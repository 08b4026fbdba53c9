// Keeps the writer's work (the three files, the seed, the line ending) in the browser's storage
// as it is typed, and gives it back when the page opens again. Every tab of the page shares
// that storage, so a tab writes only over the work it last read or wrote itself: a second tab
// never silently replaces what the first one kept.
//
// A long text is kept in pieces under keys of their own (see text-pieces), and the work's own
// entry lists them: an edit to a text of a megabyte writes the piece it changed, not the
// megabyte, and a text opened from disk is written a few pieces at a time between the page's
// other tasks. The work's entry is written last, after a check of its revision, so that it
// never names a piece that is not there. A piece's key, the tab's and a number, is never used
// again for another text.
import { cutIntoPieces } from "./text-pieces";
import { yieldToPage } from "./yield-to-page";

export interface Work {
  files: { words: string; phrases: string; frame: string };
  seed: string;
  lineEnding: "lf" | "crlf";
}

/// A file as kept: its text, or the keys of its pieces in order.
type KeptFile = string | { pieces: string[] };

interface Kept extends Omit<Work, "files"> {
  files: Record<keyof Work["files"], KeptFile>;
  /// Goes up by one with every write, whichever tab made it.
  revision: number;
  tab: string;
}

export const storageKey = "sakubun.work";
const pieceKeyPrefix = "sakubun.piece.";
/// A text up to this long is kept whole in the work's entry.
const wholeTextChars = 16 * 1024;
/// How long a keeping that goes on between other tasks writes before it gives the page back.
const writeSliceMs = 8;

export type KeepOutcome = "kept" | "changed-elsewhere" | "unavailable";

export interface WorkStoreEvents {
  /// Another tab kept its own work over the one this tab started from.
  changedElsewhere(): void;
  /// The storage cannot be used (blocked, or full): told once.
  unavailable(): void;
}

function isKeptFile(value: unknown): value is KeptFile {
  if (typeof value === "string") return true;
  const pieces = (value as { pieces?: unknown } | null)?.pieces;
  return Array.isArray(pieces) && pieces.every((key) => typeof key === "string");
}

function isKept(value: unknown): value is Kept {
  if (typeof value !== "object" || value === null) return false;
  const kept = value as Partial<Kept>;
  const files = kept.files as Partial<Kept["files"]> | undefined;
  return (
    typeof kept.revision === "number" &&
    typeof kept.seed === "string" &&
    (kept.lineEnding === "lf" || kept.lineEnding === "crlf") &&
    isKeptFile(files?.words) &&
    isKeptFile(files.phrases) &&
    isKeptFile(files.frame)
  );
}

const pieceKeys = (kept: Kept | null): string[] =>
  kept ? Object.values(kept.files).flatMap((file) => (typeof file === "string" ? [] : file.pieces)) : [];

/// Work laid out for keeping: the work's entry but for its revision and tab, and the pieces it
/// names.
interface Laid {
  entry: Omit<Kept, "revision" | "tab">;
  pieces: Map<string, string>;
}

export class WorkStore {
  private readonly tab = crypto.randomUUID();
  private revision = 0;
  private toldUnavailable = false;
  private conflicted = false;
  /// The pieces in the storage that this tab knows, by their text: a piece that an edit left
  /// as it was is not written again.
  private known = new Map<string, string>();
  private piecesMade = 0;
  /// Pieces this tab wrote that no work's entry it wrote names yet.
  private readonly written = new Set<string>();
  /// Goes up with every keeping begun: a keeping that goes on between tasks stops once a later
  /// one has begun.
  private keepings = 0;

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
    if (!kept) return null;
    try {
      const files = {} as Work["files"];
      for (const [name, file] of Object.entries(kept.files) as [keyof Work["files"], KeptFile][]) {
        const text = typeof file === "string" ? file : this.joinPieces(file.pieces);
        if (text === null) return null;
        files[name] = text;
      }
      return { files, seed: kept.seed, lineEnding: kept.lineEnding };
    } catch {
      return null;
    }
  }

  /// Keeps `work` unless another tab has kept its own since this tab last read or wrote; at
  /// once, as the page goes away.
  keep(work: Work): KeepOutcome {
    return this.finish(this.begin(work, "unless-changed"));
  }

  /// The same, a few pieces at a time between the page's other tasks; "superseded" when a
  /// later keeping began before this one was done.
  async keepBetweenTasks(work: Work): Promise<KeepOutcome | "superseded"> {
    const keeping = this.begin(work, "unless-changed");
    const mine = this.keepings;
    for (let sliceStart = performance.now(); ; ) {
      const step = keeping.next();
      if (step.done) return step.value;
      if (performance.now() - sliceStart > writeSliceMs) {
        await yieldToPage();
        if (mine !== this.keepings) return "superseded";
        sliceStart = performance.now();
      }
    }
  }

  /// Keeps `work` whatever another tab kept: the writer chose this tab's work.
  keepOverOthers(work: Work): KeepOutcome {
    return this.finish(this.begin(work, "whatever"));
  }

  private begin(work: Work, when: "unless-changed" | "whatever"): Generator<void, KeepOutcome> {
    this.keepings++;
    return this.keeping(work, when);
  }

  private finish(keeping: Generator<void, KeepOutcome>): KeepOutcome {
    for (;;) {
      const step = keeping.next();
      if (step.done) return step.value;
    }
  }

  /// Writes the pieces that are not in the storage yet, pausing after each, then the work's
  /// entry.
  private *keeping(work: Work, when: "unless-changed" | "whatever"): Generator<void, KeepOutcome> {
    const pieces = new Map<string, string>();
    const files = {} as Kept["files"];
    for (const [name, text] of Object.entries(work.files) as [keyof Work["files"], string][]) {
      if (text.length <= wholeTextChars) {
        files[name] = text;
        continue;
      }
      const keys: string[] = [];
      for (const piece of cutIntoPieces(text)) {
        let key = this.known.get(piece);
        // Another tab may have let it go since.
        try {
          if (key === undefined || this.storage().getItem(key) === null) {
            key = `${pieceKeyPrefix}${this.tab}.${this.piecesMade++}`;
            this.storage().setItem(key, piece);
            this.written.add(key);
            this.known.set(piece, key);
            yield;
          }
        } catch {
          return this.failed();
        }
        pieces.set(key, piece);
        keys.push(key);
      }
      files[name] = { pieces: keys };
    }
    return this.commit({ entry: { files, seed: work.seed, lineEnding: work.lineEnding }, pieces }, when);
  }

  private commit(laid: Laid, when: "unless-changed" | "whatever"): KeepOutcome {
    let current: Kept | null;
    try {
      current = this.readOrThrow();
    } catch {
      return this.failed();
    }
    if (when === "whatever") {
      this.revision = current?.revision ?? 0;
      this.conflicted = false;
    } else if ((current?.revision ?? 0) !== this.revision) {
      if (!this.conflicted) {
        this.conflicted = true;
        this.events.changedElsewhere();
      }
      return "changed-elsewhere";
    }
    const kept: Kept = { ...laid.entry, revision: this.revision + 1, tab: this.tab };
    return this.write(kept, laid, current);
  }

  private write(kept: Kept, laid: Laid, replaced: Kept | null): KeepOutcome {
    try {
      this.storage().setItem(storageKey, JSON.stringify(kept));
    } catch {
      return this.failed();
    }
    this.revision = kept.revision;
    this.toldUnavailable = false;
    // Pieces the replaced work named, and any this tab wrote for a keeping that did not finish,
    // are let go unless the new work names them. A piece another tab is writing for work it
    // has yet to keep is in neither: that tab's keeping then stops at the changed revision.
    try {
      for (const key of [...pieceKeys(replaced), ...this.written]) {
        if (!laid.pieces.has(key)) this.storage().removeItem(key);
      }
    } catch {
      // What is not let go now takes room, and nothing else.
    }
    this.written.clear();
    this.known = new Map(Array.from(laid.pieces, ([key, text]) => [text, key]));
    return "kept";
  }

  private joinPieces(keys: string[]): string | null {
    const parts: string[] = [];
    for (const key of keys) {
      const part = this.storage().getItem(key);
      if (part === null) return null;
      this.known.set(part, key);
      parts.push(part);
    }
    return parts.join("");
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
      return isKept(value) ? value : null;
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
