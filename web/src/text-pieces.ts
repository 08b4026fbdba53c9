// Cuts a long text into pieces named by their content, so that a text of a megabyte is kept by
// writing only the pieces an edit changed. A piece ends at a line's end chosen by that line's
// own content, not by its place, so that a line typed or deleted changes the piece it is in
// and leaves the pieces after it as they were.

export interface TextPiece {
  /// Made from the piece's length and two 32-bit hashes of its text: two texts with the same
  /// name are, in practice, the same text.
  name: string;
  text: string;
}

/// A piece ends at the first chosen line's end after this many characters,
const shortestPiece = 8 * 1024;
/// or, in a text with no chosen line, after this many (never between the halves of a
/// surrogate pair).
const longestPiece = 64 * 1024;
/// About one line's end in this many is chosen.
const chosenLineOneIn = 64;

export function cutIntoPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let start = 0;
  let lineHash = 0;
  let first = 0x811c9dc5;
  let second = 0x9747b28c;
  const cut = (end: number) => {
    pieces.push({ name: `${end - start}-${(first >>> 0).toString(36)}-${(second >>> 0).toString(36)}`, text: text.slice(start, end) });
    start = end;
    first = 0x811c9dc5;
    second = 0x9747b28c;
  };
  for (let at = 0; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    first = Math.imul(first ^ unit, 0x01000193);
    second = Math.imul(second ^ unit, 0x5bd1e995) ^ (second >>> 15);
    lineHash = Math.imul(lineHash ^ unit, 0x01000193);
    const length = at + 1 - start;
    if (unit === 0x0a) {
      if (length >= shortestPiece && (lineHash >>> 0) % chosenLineOneIn === 0) cut(at + 1);
      lineHash = 0;
    } else if (length >= longestPiece && (unit < 0xd800 || unit > 0xdbff)) {
      cut(at + 1);
    }
  }
  if (start < text.length) cut(text.length);
  return pieces;
}
