// The spans of a composition's lines packed into one array of integers, so that a long text's
// trace crosses from the engine's worker to the page in one transfer, without a copy, instead
// of as hundreds of thousands of small objects; a line's spans are unpacked when it is drawn.
// The lines' text travels likewise, as one array of code units.
// Per line: the spans, each as phrase, start, end, its number of words, then each word as
// word, start, end.
import type { LineTrace } from "sakubun-engine";
import { lazyArray } from "./lazy-array";

export interface PackedLines {
  numbers: Int32Array;
  /// Where each line's spans begin in `numbers`, and one more for the end of the last.
  starts: Int32Array;
}

export function packLines(lines: readonly LineTrace[]): PackedLines {
  const numbers: number[] = [];
  const starts = new Int32Array(lines.length + 1);
  lines.forEach((line, index) => {
    starts[index] = numbers.length;
    for (const span of line.spans) {
      numbers.push(span.phrase, span.start, span.end, span.words.length);
      for (const word of span.words) numbers.push(word.word, word.start, word.end);
    }
  });
  starts[lines.length] = numbers.length;
  return { numbers: Int32Array.from(numbers), starts };
}

export function unpackLine({ numbers, starts }: PackedLines, index: number): LineTrace {
  const spans: LineTrace["spans"] = [];
  for (let at = starts[index]; at < starts[index + 1]; ) {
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

/// The lines' traces as an array that unpacks each line when it is read.
export function unpackedLines(packed: PackedLines): LineTrace[] {
  return lazyArray(packed.starts.length - 1, (index) => unpackLine(packed, index));
}

/// Lines of text as their UTF-16 code units in one array and where each line ends: transferred
/// from the worker without a copy, where twenty thousand strings, or even one long one, are
/// copied on the page's thread. A line is made a string when it is read.
export interface PackedText {
  units: Uint16Array;
  ends: Int32Array;
}

export function packText(lines: readonly string[]): PackedText {
  const ends = new Int32Array(lines.length);
  let end = 0;
  lines.forEach((line, index) => (ends[index] = end += line.length));
  const units = new Uint16Array(end);
  let at = 0;
  for (const line of lines) {
    for (let index = 0; index < line.length; index++) units[at++] = line.charCodeAt(index);
  }
  return { units, ends };
}

/// Code units turned into a string at once, well under the engine's limit on arguments.
const unitsPerCall = 8192;

function unitsText(units: Uint16Array): string {
  let text = "";
  for (let at = 0; at < units.length; at += unitsPerCall) {
    text += String.fromCharCode(...units.subarray(at, at + unitsPerCall));
  }
  return text;
}

const packedEnds = new WeakMap<readonly string[], Int32Array>();

export function unpackedText({ units, ends }: PackedText): string[] {
  const lines = lazyArray(ends.length, (index) => unitsText(units.subarray(index === 0 ? 0 : ends[index - 1], ends[index])));
  packedEnds.set(lines, ends);
  return lines;
}

/// The lengths of the lines, without making a line a string where they are packed.
export function lineLengths(lines: readonly string[]): (index: number) => number {
  const ends = packedEnds.get(lines);
  if (!ends) return (index) => lines[index].length;
  return (index) => ends[index] - (index === 0 ? 0 : ends[index - 1]);
}
