// A composition's text packed as the engine packs it, from lines a test writes, spans given
// for the first lines.
import type { LineTrace, PackedComposition } from "sakubun-engine";
import { ComposedText } from "../src/protocol/composed-text";

export function composedOf(
  lines: readonly string[],
  traced: readonly LineTrace[] = [],
): ComposedText {
  const lineEnds = new Int32Array(lines.length);
  let end = 0;
  lines.forEach((line, index) => (lineEnds[index] = end += line.length));
  const units = new Uint16Array(end);
  let at = 0;
  for (const line of lines)
    for (let index = 0; index < line.length; index++) units[at++] = line.charCodeAt(index);
  const spans: number[] = [];
  const spanStarts: number[] = [];
  for (const line of traced) {
    spanStarts.push(spans.length);
    for (const span of line.spans) {
      spans.push(span.phrase, span.start, span.end, span.words.length);
      for (const word of span.words) spans.push(word.word, word.start, word.end);
    }
  }
  spanStarts.push(spans.length);
  const packed: PackedComposition = {
    units,
    lineEnds,
    spans: Int32Array.from(spans),
    spanStarts: Int32Array.from(spanStarts),
  };
  return new ComposedText(packed);
}
