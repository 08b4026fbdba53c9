// The page's one reader of a composition: the text, its line ends and its spans as the engine
// packed them (PackedComposition), transferred from the worker without a copy and read here a
// line at a time as lines are drawn. A text of twenty thousand lines, ten times over, is never
// made into strings or span objects on the page's thread all at once.
import type { LineTrace, PackedComposeResult, PackedComposition } from "sakubun-engine";

/** A composition as the page holds it: the engine's result, its text read through ComposedText. */
export interface PageResult extends Omit<PackedComposeResult, "packed"> {
  text: ComposedText;
}

/** Reads the worker's result. */
export function pageResult({ packed, ...rest }: PackedComposeResult): PageResult {
  return { ...rest, text: new ComposedText(packed) };
}

// The lines' text as the engine gives it, a byte-order mark of the frame's own included.
const decoder = new TextDecoder("utf-16le", { ignoreBOM: true });

/** A composition's lines and their spans, positions in UTF-16 code units throughout. */
export class ComposedText {
  constructor(readonly packed: PackedComposition) {}

  /** How many lines: each with its LF, the last without one when the frame's last has none. */
  get lineCount(): number {
    return this.packed.lineEnds.length;
  }

  /** The whole text's length. */
  get length(): number {
    return this.lineCount === 0 ? 0 : this.packed.lineEnds[this.lineCount - 1];
  }

  /** Where line `index` begins in the whole text. */
  lineStart(index: number): number {
    return index === 0 ? 0 : this.packed.lineEnds[index - 1];
  }

  /** The length of line `index` with its LF, without reading it. */
  lineLength(index: number): number {
    return this.packed.lineEnds[index] - this.lineStart(index);
  }

  /** Line `index` with its LF. */
  line(index: number): string {
    return decoder.decode(
      this.packed.units.subarray(this.lineStart(index), this.packed.lineEnds[index]),
    );
  }

  /** Lines `first` to `end` (exclusive) as one text. */
  lines(first = 0, end = this.lineCount): string {
    if (first >= end) return "";
    return decoder.decode(
      this.packed.units.subarray(this.lineStart(first), this.packed.lineEnds[end - 1]),
    );
  }

  /**
   * The text as 出力.txt holds it: each line's own ending LF or CR LF as chosen; line feeds
   * that words put inside a line stay as they are.
   */
  outputText(ending: "lf" | "crlf"): string {
    if (ending === "lf") return this.lines();
    let text = "";
    for (let index = 0; index < this.lineCount; index++) {
      const line = this.line(index);
      text += line.endsWith("\n") ? line.slice(0, -1) + "\r\n" : line;
    }
    return text;
  }

  /** The spans of line `index`, none for a line finished after the trace ended. */
  lineSpans(index: number): LineTrace {
    const { spans: numbers, spanStarts } = this.packed;
    const spans: LineTrace["spans"] = [];
    if (index + 1 >= spanStarts.length) return { spans };
    for (let at = spanStarts[index]; at < spanStarts[index + 1];) {
      const [phrase, start, end, wordCount] = numbers.subarray(at, at + 4);
      at += 4;
      const words = [];
      for (let word = 0; word < wordCount; word++, at += 3) {
        words.push({ word: numbers[at], start: numbers[at + 1], end: numbers[at + 2] });
      }
      spans.push({ phrase, start, end, words });
    }
    return { spans };
  }
}
