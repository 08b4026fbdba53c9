// What the page asks the worker to compose: each file as its own bytes (read from disk and not
// edited since) or as the editor's text, which the worker encodes to UTF-8, since encoding a
// text of a megabyte would hold the page's thread for longer than a frame.
import type { ComposeInput } from "sakubun-engine";
import { type InputFile, inputFiles } from "../common/input-files";

/// A text is wrapped in an object so that Compose 10, which sends it ten times, copies it to
/// the worker once: a message repeats an object by reference, a string in full.
export type FileContent = Uint8Array | { text: string };

export type PageInput = Omit<ComposeInput, InputFile> & Record<InputFile, FileContent>;

/// Encodes the texts of page inputs, each once: Compose 10 sends the same text ten times, and
/// typing in one file leaves the other two as they were.
export class InputEncoder {
  private readonly last = new Map<InputFile, { text: string; bytes: Uint8Array }>();
  private readonly encoder = new TextEncoder();

  encoded(input: PageInput): ComposeInput {
    const encoded = { ...input } as ComposeInput;
    for (const field of inputFiles) {
      const content = input[field];
      if (content instanceof Uint8Array) continue;
      let kept = this.last.get(field);
      if (kept?.text !== content.text) {
        kept = { text: content.text, bytes: this.encoder.encode(content.text) };
        this.last.set(field, kept);
      }
      encoded[field] = kept.bytes;
    }
    return encoded;
  }
}
