// Keeps the writer's work (the three files, the seed, the line ending) in the browser's
// IndexedDB as it is typed, and gives it back when the page opens again. IndexedDB has the
// room the browser gives the page's origin, enough for any text a writer opens; the few
// megabytes of localStorage, where earlier versions of the page kept the work, are read once
// and emptied (see moveFromLocalStorage).
//
// Every tab of the page shares that storage, so a tab writes only over the work it last read
// or wrote itself: a second tab never silently replaces what the first one kept.
//
// A long text is kept in pieces of its own (see text-pieces), and the work's entry lists them:
// an edit to a text of a megabyte writes the piece it changed, not the megabyte, and a text
// opened from disk is written a few pieces at a time between the page's other tasks. The
// work's entry is written last, in one transaction with the check of its revision, so that
// it never names a piece that is not there. A piece's key, the tab's and a number, is never
// used again for another text.
//
// A file that does not fit takes nothing else with it: the other files, the seed and the line
// ending are kept, that file stays as it was last kept (if it ever was), and the entry names
// it, so that the page says so both now and when the work comes back.
import { type InputFile, inputFiles } from "../common/input-files";
import { yieldToPage } from "../common/yield-to-page";
import { cutIntoPieces, piecesOf, piecesOfLines } from "./text-pieces";

export interface Work {
  files: Record<InputFile, string>;
  seed: string;
  lineEnding: "lf" | "crlf";
  /**
   * The lines of a file (without their line breaks), where an editor holds them: a long text
   * is cut for keeping from its lines rather than made one string first.
   */
  lines?: Partial<Record<InputFile, () => Iterable<string>>>;
}

/**
 * Work as it came back: `notKept` are the files whose last changes could not be kept (each is
 * as it was kept before, or empty if it never was).
 */
export interface Loaded {
  work: Work;
  notKept: InputFile[];
}

/** A file as kept: its text, or the keys of its pieces in order. */
type KeptFile = string | { pieces: string[] };

interface Kept {
  files: Partial<Record<InputFile, KeptFile>>;
  seed: string;
  lineEnding: "lf" | "crlf";
  notKept: InputFile[];
  /** Goes up by one with every write, whichever tab made it. */
  revision: number;
  tab: string;
}

const databaseName = "sakubun";
const workStore = "work";
const pieceStore = "pieces";
const workKey = "work";
/** Where earlier versions of the page kept the work, and their pieces. */
export const oldStorageKey = "sakubun.work";
const oldPiecePrefix = "sakubun.piece.";
/**
 * Written to localStorage with each keeping, for the other tabs' "storage" event: IndexedDB
 * tells them nothing.
 */
export const revisionSignalKey = "sakubun.work.revision";
/** A text up to this long is kept whole in the work's entry. */
const wholeTextChars = 16 * 1024;
/**
 * How long cutting a text, or one transaction of its pieces, may take before the page gets its
 * thread back.
 */
const writeSliceMs = 4;

export type KeepOutcome = "kept" | "partly-kept" | "changed-elsewhere" | "unavailable";

export interface WorkStoreEvents {
  /** Another tab kept its own work over the one this tab started from. */
  changedElsewhere(): void;
  /** The storage cannot be used at all (blocked, or full): told once until a keeping succeeds. */
  unavailable(): void;
  /**
   * Some files could not be kept (no room for them) while the rest was: told when which files
   * those are changes; an empty list once all is kept again.
   */
  notKept(files: InputFile[]): void;
}

function isKeptFile(value: unknown): value is KeptFile {
  if (typeof value === "string") return true;
  const pieces = (value as { pieces?: unknown } | null)?.pieces;
  return Array.isArray(pieces) && pieces.every((key) => typeof key === "string");
}

function isKept(value: unknown): value is Kept {
  if (typeof value !== "object" || value === null) return false;
  const kept = value as Partial<Kept>;
  const files = kept.files;
  return (
    typeof kept.revision === "number" &&
    typeof kept.seed === "string" &&
    (kept.lineEnding === "lf" || kept.lineEnding === "crlf") &&
    typeof files === "object" &&
    files !== null &&
    inputFiles.every((name) => files[name] === undefined || isKeptFile(files[name])) &&
    (kept.notKept === undefined ||
      (Array.isArray(kept.notKept) && kept.notKept.every((name) => inputFiles.includes(name))))
  );
}

const pieceKeysOf = (files: Kept["files"]): string[] =>
  Object.values(files).flatMap((file) =>
    file === undefined || typeof file === "string" ? [] : file.pieces,
  );

/** The result of an IndexedDB request. */
function result<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new DOMException("request failed"));
  });
}

/**
 * Resolves once the transaction is written; rejects with its error (QuotaExceededError when
 * it does not fit) when it is not.
 */
function written(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () =>
      reject(transaction.error ?? new DOMException("transaction aborted", "AbortError"));
  });
}

/**
 * Runs `body` in a transaction and waits until it is written. An error thrown in `body`
 * aborts the transaction.
 */
async function inTransaction<T>(
  database: IDBDatabase,
  stores: string[],
  mode: IDBTransactionMode,
  body: (transaction: IDBTransaction) => Promise<T> | T,
): Promise<T> {
  const transaction = database.transaction(stores, mode);
  const done = written(transaction);
  let value: T;
  try {
    value = await body(transaction);
  } catch (error) {
    try {
      transaction.abort();
    } catch {
      // Already over.
    }
    await done.catch(() => undefined);
    throw error;
  }
  await done;
  return value;
}

/**
 * Opens the page's database; the page starts this early (engine-start), while it still parses
 * the engine's WebAssembly, so that the kept work is read as soon as the engine can take it.
 */
export function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(databaseName, 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore(workStore);
      request.result.createObjectStore(pieceStore);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new DOMException("the database did not open"));
    request.onblocked = () => reject(new DOMException("the database is blocked"));
  });
}

/**
 * The work kept in localStorage by earlier versions of the page (null when it cannot be read),
 * with the keys it used; null when there is none.
 */
function readOldWork(storage: Storage): { work: Work | null; keys: string[] } | null {
  const text = storage.getItem(oldStorageKey);
  if (text === null) return null;
  const keys = [
    oldStorageKey,
    ...Object.keys(storage).filter((key) => key.startsWith(oldPiecePrefix)),
  ];
  const work = (): Work | null => {
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch {
      return null;
    }
    if (!isKept(value) || inputFiles.some((name) => value.files[name] === undefined)) return null;
    const files = {} as Work["files"];
    for (const name of inputFiles) {
      const file = value.files[name]!;
      if (typeof file === "string") files[name] = file;
      else {
        const parts = file.pieces.map((key) => storage.getItem(key));
        if (parts.some((part) => part === null)) return null;
        files[name] = parts.join("");
      }
    }
    return { files, seed: value.seed, lineEnding: value.lineEnding };
  };
  return { work: work(), keys };
}

/**
 * Work laid out for keeping: each file's kept form and the pieces it names, or null for a
 * file that could not be written.
 */
type Laid = Record<InputFile, { file: KeptFile; pieces: Map<string, string> } | null>;

export class WorkStore {
  private readonly tab = crypto.randomUUID();
  private revision = 0;
  private toldUnavailable = false;
  private toldNotKept: InputFile[] = [];
  private conflicted = false;
  /**
   * The pieces in the storage that this tab knows, by their text: a piece that an edit left
   * as it was is not written again.
   */
  private known = new Map<string, string>();
  private piecesMade = 0;
  /** The text of each file that last did not fit: it is not tried again until it changes. */
  private readonly didNotFit = new Map<InputFile, string>();
  /**
   * Goes up with every keeping begun: a keeping that goes on between tasks stops once a later
   * one has begun.
   */
  private keepings = 0;
  private database: Promise<IDBDatabase | null> | null = null;

  constructor(
    private readonly events: WorkStoreEvents,
    private readonly indexedDb: () => IDBFactory = () => window.indexedDB,
    private readonly oldStorage: () => Storage = () => window.localStorage,
    /** The database as the page began to open it already, if it did. */
    private readonly opening: Promise<IDBDatabase> | null = null,
  ) {
    window.addEventListener("storage", (event) => {
      if (event.key !== revisionSignalKey || this.conflicted || event.newValue === null) return;
      if (Number(event.newValue) !== this.revision) {
        this.conflicted = true;
        this.events.changedElsewhere();
      }
    });
  }

  /**
   * The work kept last, by any tab; null when there is none (or it cannot be read). This tab
   * then writes over it, and over nothing newer. Work that an earlier version of the page kept
   * in localStorage is moved here first, when nothing newer is kept.
   */
  async load(): Promise<Loaded | null> {
    this.conflicted = false;
    const database = await this.open();
    if (!database) return null;
    try {
      await this.moveFromLocalStorage(database);
      return await inTransaction(
        database,
        [workStore, pieceStore],
        "readonly",
        async (transaction) => {
          const value: unknown = await result(transaction.objectStore(workStore).get(workKey));
          if (!isKept(value)) {
            this.revision = 0;
            return null;
          }
          this.revision = value.revision;
          const pieces = transaction.objectStore(pieceStore);
          const files = {} as Work["files"];
          for (const name of inputFiles) {
            const file = value.files[name];
            if (file === undefined || typeof file === "string") {
              files[name] = file ?? "";
              continue;
            }
            const parts = await Promise.all(file.pieces.map((key) => result(pieces.get(key))));
            if (parts.some((part) => typeof part !== "string")) return null;
            file.pieces.forEach((key, index) => this.known.set(parts[index] as string, key));
            files[name] = parts.join("");
          }
          const notKept = value.notKept ?? [];
          this.toldNotKept = notKept;
          return { work: { files, seed: value.seed, lineEnding: value.lineEnding }, notKept };
        },
      );
    } catch {
      return null;
    }
  }

  /**
   * Keeps `work` unless another tab has kept its own since this tab last read or wrote; in as
   * few tasks as can be, as the page goes away.
   */
  keep(work: Work): Promise<KeepOutcome | "superseded"> {
    return this.run(work, "unless-changed", Infinity);
  }

  /**
   * The same, a few pieces at a time between the page's other tasks; "superseded" when a
   * later keeping began before this one was done.
   */
  keepBetweenTasks(work: Work): Promise<KeepOutcome | "superseded"> {
    return this.run(work, "unless-changed", writeSliceMs);
  }

  /** Keeps `work` whatever another tab kept: the writer chose this tab's work. */
  keepOverOthers(work: Work): Promise<KeepOutcome | "superseded"> {
    return this.run(work, "whatever", writeSliceMs);
  }

  private open(): Promise<IDBDatabase | null> {
    this.database ??= (async () => {
      try {
        const database = await (this.opening ?? openDatabase(this.indexedDb()));
        // A newer version of the page in another tab would need it closed.
        database.onversionchange = () => database.close();
        return database;
      } catch {
        return null;
      }
    })();
    return this.database;
  }

  /**
   * Moves work kept in localStorage into the database, unless the database holds work
   * already, and empties localStorage of it either way once that is sure.
   */
  private async moveFromLocalStorage(database: IDBDatabase): Promise<void> {
    let old: ReturnType<typeof readOldWork>;
    let storage: Storage;
    try {
      storage = this.oldStorage();
      old = readOldWork(storage);
    } catch {
      return;
    }
    if (!old) return;
    const oldWork = old.work;
    const laid = oldWork ? this.layOut(oldWork) : null;
    await inTransaction(database, [workStore, pieceStore], "readwrite", async (transaction) => {
      const works = transaction.objectStore(workStore);
      if (!laid || !oldWork || (await result(works.get(workKey))) !== undefined) return;
      const pieces = transaction.objectStore(pieceStore);
      const files: Kept["files"] = {};
      for (const name of inputFiles) {
        files[name] = laid[name].file;
        for (const [key, text] of laid[name].pieces) pieces.put(text, key);
      }
      works.put(
        {
          files,
          seed: oldWork.seed,
          lineEnding: oldWork.lineEnding,
          notKept: [],
          revision: 1,
          tab: this.tab,
        } satisfies Kept,
        workKey,
      );
    });
    for (const key of old.keys) storage.removeItem(key);
  }

  /** Every file cut into pieces with new keys, for a keeping that writes them all at once. */
  private layOut(work: Work): Record<InputFile, { file: KeptFile; pieces: Map<string, string> }> {
    const laid = {} as Record<InputFile, { file: KeptFile; pieces: Map<string, string> }>;
    for (const name of inputFiles) {
      const text = work.files[name];
      const pieces = new Map<string, string>();
      if (text.length <= wholeTextChars) laid[name] = { file: text, pieces };
      else {
        for (const piece of cutIntoPieces(text)) pieces.set(this.newPieceKey(), piece);
        laid[name] = { file: { pieces: [...pieces.keys()] }, pieces };
      }
    }
    return laid;
  }

  private newPieceKey(): string {
    return `${this.tab}.${this.piecesMade++}`;
  }

  private async run(
    work: Work,
    when: "unless-changed" | "whatever",
    sliceMs: number,
  ): Promise<KeepOutcome | "superseded"> {
    const mine = ++this.keepings;
    const database = await this.open();
    if (!database) return this.failed();
    try {
      const laid = {} as Laid;
      // The small files first: what fits is written before what may not.
      const bySize = [...inputFiles].sort((a, b) => work.files[a].length - work.files[b].length);
      for (const name of bySize) {
        const text = work.files[name];
        if (this.didNotFit.get(name) === text) {
          laid[name] = null;
          continue;
        }
        try {
          const lines = work.lines?.[name];
          laid[name] = await this.writePieces(
            database,
            text,
            lines ? piecesOfLines(lines()) : piecesOf(text),
            sliceMs,
            () => mine !== this.keepings,
          );
        } catch (error) {
          if (error === superseded) return "superseded";
          if (!(error instanceof DOMException && error.name === "QuotaExceededError")) throw error;
          this.didNotFit.set(name, text);
          laid[name] = null;
        }
        if (laid[name]) this.didNotFit.delete(name);
      }
      if (mine !== this.keepings) return "superseded";
      return await this.commit(database, work, laid, when);
    } catch {
      return this.failed();
    }
  }

  /**
   * Writes the pieces of `text` (`cut`, as they are cut) that the storage does not hold yet, in
   * transactions of a few milliseconds' work each; a text short enough stays whole for the
   * work's entry.
   */
  private async writePieces(
    database: IDBDatabase,
    text: string,
    cut: Iterable<string>,
    sliceMs: number,
    isSuperseded: () => boolean,
  ): Promise<{ file: KeptFile; pieces: Map<string, string> }> {
    const pieces = new Map<string, string>();
    if (text.length <= wholeTextChars) return { file: text, pieces };
    const keys: string[] = [];
    const fresh: [string, string][] = [];
    // Cutting a text of megabytes takes a while too: it is done a slice at a time.
    let sliceStart = performance.now();
    for (const piece of cut) {
      let key = this.known.get(piece);
      if (key === undefined) {
        key = this.newPieceKey();
        fresh.push([key, piece]);
      }
      pieces.set(key, piece);
      keys.push(key);
      if (performance.now() - sliceStart > sliceMs) {
        await yieldToPage();
        if (isSuperseded()) throw superseded;
        sliceStart = performance.now();
      }
    }
    for (let next = 0; next < fresh.length;) {
      if (isSuperseded()) throw superseded;
      const first = next;
      await inTransaction(database, [pieceStore], "readwrite", (transaction) => {
        const store = transaction.objectStore(pieceStore);
        for (
          const sliceStart = performance.now();
          next < fresh.length && performance.now() - sliceStart <= sliceMs;
          next++
        ) {
          store.put(fresh[next][1], fresh[next][0]);
        }
      });
      for (const [key, piece] of fresh.slice(first, next)) this.known.set(piece, key);
    }
    return { file: { pieces: keys }, pieces };
  }

  /**
   * Writes the work's entry after a check of its revision, all in one transaction: the pieces
   * it names that another tab has let go since are written again, and every piece it does not
   * name is let go (a tab still writing pieces for its own keeping then finds the revision
   * changed, or writes them again).
   */
  private async commit(
    database: IDBDatabase,
    work: Work,
    laid: Laid,
    when: "unless-changed" | "whatever",
  ): Promise<KeepOutcome> {
    const outcome = await inTransaction(
      database,
      [workStore, pieceStore],
      "readwrite",
      async (transaction): Promise<KeepOutcome | Kept> => {
        const works = transaction.objectStore(workStore);
        const pieces = transaction.objectStore(pieceStore);
        const value: unknown = await result(works.get(workKey));
        const current = isKept(value) ? value : null;
        if (when === "whatever") {
          this.revision = current?.revision ?? 0;
          this.conflicted = false;
        } else if ((current?.revision ?? 0) !== this.revision) return "changed-elsewhere";
        const files: Kept["files"] = {};
        const notKept: InputFile[] = [];
        const named = new Map<string, string>();
        for (const name of inputFiles) {
          const file = laid[name];
          if (file) {
            files[name] = file.file;
            for (const [key, text] of file.pieces) named.set(key, text);
          } else {
            // Stays as it was kept before, if it was.
            notKept.push(name);
            files[name] = current?.files[name];
          }
        }
        const present = new Set((await result(pieces.getAllKeys())).map(String));
        const namedByEntry = new Set(pieceKeysOf(files));
        for (const key of present) if (!namedByEntry.has(key)) pieces.delete(key);
        for (const [key, text] of named) if (!present.has(key)) pieces.put(text, key);
        const kept: Kept = {
          files,
          seed: work.seed,
          lineEnding: work.lineEnding,
          notKept,
          revision: this.revision + 1,
          tab: this.tab,
        };
        works.put(kept, workKey);
        return kept;
      },
    );
    if (outcome === "changed-elsewhere") {
      if (!this.conflicted) {
        this.conflicted = true;
        this.events.changedElsewhere();
      }
      return outcome;
    }
    if (typeof outcome === "string") return outcome;
    this.revision = outcome.revision;
    this.toldUnavailable = false;
    const kept = new Set(pieceKeysOf(outcome.files));
    for (const [text, key] of this.known) if (!kept.has(key)) this.known.delete(text);
    try {
      this.oldStorage().setItem(revisionSignalKey, String(outcome.revision));
    } catch {
      // The other tabs learn of it at their next keeping.
    }
    if (outcome.notKept.join() !== this.toldNotKept.join()) {
      this.toldNotKept = outcome.notKept;
      this.events.notKept(outcome.notKept);
    }
    return outcome.notKept.length ? "partly-kept" : "kept";
  }

  private failed(): KeepOutcome {
    if (!this.toldUnavailable) {
      this.toldUnavailable = true;
      this.events.unavailable();
    }
    return "unavailable";
  }
}

const superseded = Symbol("superseded");
