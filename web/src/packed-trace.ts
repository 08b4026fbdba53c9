// The spans of a composition's lines packed into one array of integers, so that a long text's
// trace crosses from the engine's worker to the page in one transfer, without a copy, instead
// of as hundreds of thousands of small objects; a line's spans are unpacked when it is drawn.
// Per line: the spans, each as phrase, start, end, its number of words, then each word as
// word, start, end.
import type { LineTrace } from "sakubun-engine";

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
  const count = packed.starts.length - 1;
  return new Proxy([] as LineTrace[], {
    get(target, property, receiver) {
      if (property === "length") return count;
      if (typeof property === "string" && /^\d+$/.test(property)) {
        const index = Number(property);
        return index < count ? unpackLine(packed, index) : undefined;
      }
      return Reflect.get(target, property, receiver);
    },
  });
}
