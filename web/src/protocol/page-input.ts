// What the page asks the worker to compose: each file as its own bytes (read from disk and not
// edited since) or as the editor's text, which the worker encodes to UTF-8, since encoding a
// text of a megabyte would hold the page's thread for longer than a frame.
//
// An editor's text crosses to the worker once: after that, as the changes since the version
// the worker holds. A message copies a string in full on the page's thread, which for a text of
// twenty megabytes took longer than a frame at every keystroke.
import type { ComposeInput } from "sakubun-engine";
import { type InputFile, inputFiles } from "../common/input-files";

/** One change to a text: [from, to) of the text as it stands before it becomes `insert`. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

/** One version of an editor's text. */
export interface EditedText {
  /** Which editor (any number that no other editor uses), and which version of its text. */
  source: number;
  version: number;
  text(): string;
  /**
   * The changes, in order, that make this version of the text from version `base`; null when
   * they are no longer known.
   */
  changesSince(base: number): TextChange[] | null;
}

/**
 * A text is wrapped in an object so that Compose 10, which sends it ten times, copies it to
 * the worker once: a message repeats an object by reference, a string in full.
 */
export type FileContent = Uint8Array | { text: string } | EditedText;

/**
 * A file as the worker is sent it: bytes; a text whole (a version of an editor's, or not); or
 * the changes that make a version of an editor's text from the version the worker holds.
 */
export type SentContent =
  | Uint8Array
  | { text: string; source?: number; version?: number }
  | { source: number; version: number; base: number; changes: TextChange[] };

export type PageInput = Omit<ComposeInput, InputFile> & Record<InputFile, FileContent>;
export type SentInput = Omit<ComposeInput, InputFile> & Record<InputFile, SentContent>;

const isEdited = (content: FileContent): content is EditedText => "changesSince" in content;

/** The text after `changes`, each applied in turn. */
export function applyChanges(text: string, changes: readonly TextChange[]): string {
  for (const { from, to, insert } of changes) {
    if (from < 0 || to < from || to > text.length)
      throw new RangeError(`a change of ${from}..${to} in a text of ${text.length}`);
    text = text.slice(0, from) + insert + text.slice(to);
  }
  return text;
}

/**
 * Turns the page's inputs into what one worker is sent, knowing which version of each
 * editor's text that worker holds already.
 */
export class InputSender {
  private readonly held = new Map<InputFile, { source: number; version: number }>();

  sent(input: PageInput): SentInput {
    const sent = { ...input } as SentInput;
    for (const field of inputFiles) {
      const content = input[field];
      if (!isEdited(content)) {
        if (!(content instanceof Uint8Array)) this.held.delete(field);
        continue;
      }
      const { source, version } = content;
      const held = this.held.get(field);
      const changes = held?.source === source ? content.changesSince(held.version) : null;
      sent[field] =
        changes && held
          ? { source, version, base: held.version, changes }
          : { text: content.text(), source, version };
      this.held.set(field, { source, version });
    }
    return sent;
  }
}

/**
 * Encodes the texts of page inputs, each once: Compose 10 sends the same text ten times, and
 * typing in one file leaves the other two as they were. Holds the last text of each file, to
 * which the changes sent next apply.
 */
export class InputEncoder {
  private readonly last = new Map<
    InputFile,
    { text: string; bytes: Uint8Array; source?: number; version?: number }
  >();
  private readonly encoder = new TextEncoder();

  encoded(input: SentInput): ComposeInput {
    const encoded = { ...input } as ComposeInput;
    for (const field of inputFiles) {
      const content = input[field];
      if (content instanceof Uint8Array) continue;
      let kept = this.last.get(field);
      let text: string;
      if ("changes" in content) {
        if (kept?.source !== content.source || kept.version !== content.base) {
          throw new Error(`the worker holds no version ${content.base} of ${field} to change`);
        }
        text = content.changes.length === 0 ? kept.text : applyChanges(kept.text, content.changes);
      } else text = content.text;
      if (kept?.text !== text) kept = { text, bytes: this.encoder.encode(text) };
      kept = {
        ...kept,
        source: "source" in content ? content.source : undefined,
        version: "version" in content ? content.version : undefined,
      };
      this.last.set(field, kept);
      encoded[field] = kept.bytes;
    }
    return encoded;
  }
}
