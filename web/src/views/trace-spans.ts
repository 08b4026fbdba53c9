// Cuts each composed line into pieces that say which phrase key, and inside it which word key,
// put them there, from the spans of the engine's trace. The view only draws these pieces.
import type { LineTrace } from "sakubun-engine";

/**
 * One run of text with one origin: plain frame text (phrase null), a phrase's own text
 * (word null) or a word inside a phrase. `start` is in UTF-16 code units into the line.
 */
export interface Piece {
  text: string;
  start: number;
  phrase: number | null; // index into trace.phrases
  word: number | null; // index into trace.phrases[phrase].words
}

/** The pieces of one line without its line ending, in order; together they are the line. */
export function linePieces(line: string, trace: LineTrace | undefined): Piece[] {
  const body = line.endsWith("\n") ? line.slice(0, -1) : line;
  const pieces: Piece[] = [];
  const add = (start: number, end: number, phrase: number | null, word: number | null) => {
    end = Math.min(end, body.length);
    if (end > start) pieces.push({ text: body.slice(start, end), start, phrase, word });
  };
  let at = 0;
  for (const span of trace?.spans ?? []) {
    add(at, span.start, null, null);
    let inside = span.start;
    for (const word of span.words) {
      add(inside, word.start, span.phrase, null);
      add(word.start, word.end, span.phrase, word.word);
      inside = word.end;
    }
    add(inside, span.end, span.phrase, null);
    at = Math.max(at, span.end);
  }
  add(at, body.length, null, null);
  return pieces;
}
