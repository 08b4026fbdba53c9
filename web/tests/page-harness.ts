// Opens the built page in Debian's chromium the way a person would: from disk, with the network
// off, in a fresh profile; and runs the real engine under node for what the page must show.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import type { Page } from "playwright-core";
import type { ComposeInput, ComposeResult } from "sakubun-engine";
import { launchOffline } from "./chromium";

declare const BUILD_DIR: string;
export const buildDir = BUILD_DIR;

const engine: Promise<typeof import("sakubun-engine")> = import(
  pathToFileURL(join(buildDir, "sakubun-engine.mjs")).href
);

/** The engine itself, as the page's worker runs it. */
export async function composeWithEngine(input: ComposeInput): Promise<ComposeResult> {
  return (await engine).compose(input);
}

export function exampleFile(name: string): string {
  return readFileSync(join(import.meta.dirname, "../../examples/flowers", name), "utf8");
}

/** The example the page starts with. */
export const example = {
  words: exampleFile("文字列.txt"),
  phrases: exampleFile("構文.txt"),
  frame: exampleFile("構文２.txt"),
};

export const utf8 = (text: string) => new TextEncoder().encode(text);

export interface OpenedPage {
  page: Page;
  /** Every request for something other than file:, blob: or data: (each was refused). */
  networkRequests: string[];
  close(): Promise<void>;
}

export const pageUrl = () => pathToFileURL(join(buildDir, "sakubun.html")).href;

export async function openPage(options: { locale?: string } = {}): Promise<OpenedPage> {
  const browser = await launchOffline(options.locale);
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  const pageErrors: string[] = [];
  page.on("pageerror", (error) => pageErrors.push(String(error)));
  await page.goto(pageUrl());
  for (const name of ["文字列.txt", "構文.txt", "構文２.txt"])
    knownText.set(name, exampleFile(name));
  await waitForComposition(page, 0);
  return {
    page,
    networkRequests: browser.networkRequests,
    close: async () => {
      await browser.close();
      if (pageErrors.length > 0) throw new Error(`the page threw: ${pageErrors.join("; ")}`);
    },
  };
}

function compositions(page: Page): Promise<number> {
  return page.evaluate(() => Number(document.body.dataset.compositions ?? 0));
}

/**
 * Waits until the page has shown a composition after the `before`th, and has built its editors
 * (which it does once the first text is shown).
 */
export async function waitForComposition(page: Page, before: number): Promise<void> {
  await page.waitForFunction(
    (count) =>
      Number(document.body.dataset.compositions ?? 0) > count &&
      document.body.dataset.status !== "composing" &&
      document.body.dataset.editors === "ready",
    before,
    { timeout: 20_000 },
  );
}

/** Does `action` and waits until the page has shown the composition that follows it. */
export async function andComposed(page: Page, action: () => Promise<unknown>): Promise<void> {
  const before = await compositions(page);
  await action();
  await waitForComposition(page, before);
}

export const editor = (name: string) => `.editor-panel[data-file="${name}"]`;

// What each editor holds, as far as the tests know: pasting a text over itself changes
// nothing, so it composes nothing, and is skipped.
const knownText = new Map<string, string>();

/** After an edit other than replaceText. */
export function forgetText(name: string): void {
  knownText.delete(name);
}

/** After an edit other than replaceText that is known to have left `text`. */
export function rememberText(name: string, text: string): void {
  knownText.set(name, text);
}

/** Replaces the whole text of an editor, as pasting over a selection would. */
export async function replaceText(page: Page, name: string, text: string): Promise<void> {
  if (knownText.get(name) === text) return;
  knownText.set(name, text);
  await andComposed(page, async () => {
    await page.click(`${editor(name)} .cm-content`);
    await page.keyboard.press("Control+A");
    await page.keyboard.insertText(text);
  });
}

/** Types `typed` at the end of an editor's text, key by key. */
export async function typeAtEnd(page: Page, file: string, typed: string): Promise<void> {
  forgetText(file);
  await andComposed(page, async () => {
    await page.click(`${editor(file)} .cm-content`);
    await page.keyboard.press("Control+End");
    await page.keyboard.type(typed);
  });
}

export async function setSeed(page: Page, seed: string): Promise<void> {
  await andComposed(page, () => page.fill(".seed-input", seed));
}

/** The composed text as shown, one string per line. */
export function shownLines(page: Page): Promise<string[]> {
  return page.$$eval(".output .composition:first-child .line", (lines) =>
    lines.map((line) => line.textContent ?? ""),
  );
}

export function shownDiagnostics(page: Page): Promise<string> {
  return page.$$eval(".fault-list pre.fault", (blocks) =>
    blocks.map((block) => block.textContent).join(""),
  );
}

/** What each UTF-16 unit of each shown line is coloured as: "phrase/word", "phrase" or "". */
export function shownOrigins(page: Page): Promise<string[][]> {
  return page.$$eval(".output .composition:first-child .line", (lines) =>
    lines.map((line) => {
      const origins: string[] = [];
      for (const node of Array.from(line.childNodes)) {
        const piece = node instanceof HTMLElement ? node : null;
        const origin = piece
          ? `${piece.dataset.phrase}${piece.dataset.word === undefined ? "" : `/${piece.dataset.word}`}`
          : "";
        for (let unit = 0; unit < (node.textContent ?? "").length; unit++) origins.push(origin);
      }
      return origins;
    }),
  );
}

/** The same, painted from the engine's trace. */
export function traceOrigins(result: ComposeResult): string[][] {
  return result.lines.map((line, index) => {
    const body = line.endsWith("\n") ? line.slice(0, -1) : line;
    const origins: string[] = new Array(body.length).fill("");
    for (const span of result.trace.lines[index].spans) {
      for (let unit = span.start; unit < span.end; unit++) origins[unit] = String(span.phrase);
      for (const word of span.words) {
        for (let unit = word.start; unit < word.end; unit++)
          origins[unit] = `${span.phrase}/${word.word}`;
      }
    }
    return origins;
  });
}

export async function screenshot(page: Page, name: string): Promise<void> {
  await page.screenshot({ path: join(buildDir, "screenshots", `${name}.png`) });
}

/**
 * An in-memory folder with the File System Access API's shape, which the page gets in place of
 * the system's folder picker; every write is logged.
 */
export async function withFolder(page: Page, files: Record<string, string>): Promise<void> {
  await page.addInitScript((initial: Record<string, string>) => {
    const contents = new Map<string, Uint8Array>(
      Object.entries(initial).map(([name, text]) => [name, new TextEncoder().encode(text)]),
    );
    const writes: string[] = [];
    const fileHandle = (name: string) => ({
      kind: "file",
      name,
      getFile: async () => new File([contents.get(name)! as BlobPart], name),
      createWritable: async () => {
        const parts: Uint8Array[] = [];
        return {
          write: async (data: Uint8Array) => void parts.push(new Uint8Array(data)),
          close: async () => {
            contents.set(name, new Uint8Array(await new Blob(parts as BlobPart[]).arrayBuffer()));
            writes.push(name);
          },
          abort: async () => {},
        };
      },
    });
    const folder = {
      kind: "directory",
      name: "作品",
      getFileHandle: async (name: string, options?: { create?: boolean }) => {
        if (!contents.has(name)) {
          if (!options?.create) throw new DOMException(`${name} not found`, "NotFoundError");
          contents.set(name, new Uint8Array());
        }
        return fileHandle(name);
      },
    };
    Object.assign(window, {
      showDirectoryPicker: async () => folder,
      folderForTests: {
        writes,
        text: (name: string) => new TextDecoder().decode(contents.get(name)),
      },
    });
  }, files);
}

export interface KeptWork {
  files: Record<"words" | "phrases" | "frame", string | undefined>;
  seed: string;
  lineEnding: string;
  notKept: string[];
  revision: number;
}

/**
 * The work the page keeps in IndexedDB, its pieces joined: the files, the seed, the line
 * ending, the files it could not keep and its revision; null when none is kept. With
 * `lastUnits`, each file is only its length and its last units, as "length:…end". Runs in the
 * page, in any browser: page.evaluate(readKeptWork, lastUnits).
 */
export async function readKeptWork(lastUnits?: number): Promise<KeptWork | null> {
  const database = await new Promise<IDBDatabase | null>((resolve, reject) => {
    const request = indexedDB.open("sakubun");
    // Not there yet: made by the page, not by this look.
    request.onupgradeneeded = () => request.transaction!.abort();
    request.onsuccess = () => resolve(request.result);
    request.onerror = () =>
      request.error?.name === "AbortError" ? resolve(null) : reject(request.error);
  });
  if (!database) return null;
  try {
    const transaction = database.transaction(["work", "pieces"]);
    const get = (store: string, key: string) =>
      new Promise<unknown>((resolve, reject) => {
        const request = transaction.objectStore(store).get(key);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    const entry = (await get("work", "work")) as
      { files: Record<string, string | { pieces: string[] } | undefined> } | undefined;
    if (!entry) return null;
    const files: Record<string, string | undefined> = {};
    for (const [name, file] of Object.entries(entry.files)) {
      const text =
        file === undefined || typeof file === "string"
          ? file
          : (await Promise.all(file.pieces.map((key) => get("pieces", key)))).join("");
      files[name] =
        lastUnits === undefined || text === undefined
          ? text
          : `${text.length}:…${text.slice(-lastUnits)}`;
    }
    return { ...entry, files } as never;
  } finally {
    database.close();
  }
}

export const keptWork = (page: Page, lastUnits?: number) => page.evaluate(readKeptWork, lastUnits);

/** Waits until the kept work passes `check`. */
export async function waitForKept(
  page: Page,
  check: (kept: KeptWork) => boolean,
  what: string,
  lastUnits?: number,
): Promise<void> {
  for (const started = Date.now(); Date.now() - started < 60_000; await page.waitForTimeout(200)) {
    const kept = await keptWork(page, lastUnits);
    if (kept && check(kept)) return;
  }
  throw new Error(`the kept work never came to ${what}`);
}
