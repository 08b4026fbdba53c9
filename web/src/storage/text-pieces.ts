// Cuts a long text into pieces, so that a text of a megabyte is kept by writing only the pieces
// an edit changed. A piece ends at a line's end chosen by that line's own content, not by its
// place, so that a line typed or deleted changes the piece it is in and leaves the pieces
// after it as they were.

/// A piece ends at the first chosen line's end after this many UTF-16 units,
const shortestPiece = 8 * 1024;
/// or, where no line's end is chosen, after this many (never between the halves of a
/// surrogate pair).
const longestPiece = 64 * 1024;
/// About one line's end in this many is chosen.
const chosenLineOneIn = 32;
/// A line is known by this many units at its start and at its end: enough to tell lines apart,
/// and quick to read on every line of a megabyte.
const edgeUnits = 12;

/// Whether a line's end is chosen, from the line's first and last units.
function chosen(text: string, start: number, end: number): boolean {
  let hash = 0x811c9dc5;
  const head = Math.min(end, start + edgeUnits);
  for (let at = start; at < head; at++) hash = Math.imul(hash ^ text.charCodeAt(at), 0x01000193);
  for (let at = Math.max(head, end - edgeUnits); at < end; at++) hash = Math.imul(hash ^ text.charCodeAt(at), 0x01000193);
  return (hash >>> 0) % chosenLineOneIn === 0;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/// The text's pieces in order; joined, they are the text.
export function cutIntoPieces(text: string): string[] {
  const pieces: string[] = [];
  let start = 0;
  let lineStart = 0;
  while (lineStart < text.length) {
    const newline = text.indexOf("\n", lineStart);
    const lineEnd = newline === -1 ? text.length : newline + 1;
    if (lineEnd - start > longestPiece) {
      // A long stretch without a chosen end is cut at the longest length.
      let cut = start + longestPiece;
      if (isHighSurrogate(text.charCodeAt(cut - 1))) cut--;
      pieces.push(text.slice(start, cut));
      start = cut;
      lineStart = Math.max(lineStart, cut);
      continue;
    }
    if (lineEnd - start >= shortestPiece && chosen(text, lineStart, lineEnd)) {
      pieces.push(text.slice(start, lineEnd));
      start = lineEnd;
    }
    lineStart = lineEnd;
  }
  if (start < text.length) pieces.push(text.slice(start));
  return pieces;
}
