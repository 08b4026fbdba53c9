// Cuts a long text into pieces, so that a text of a megabyte is kept by writing only the pieces
// an edit changed. A piece ends at a line's end chosen by that line's own content, not by its
// place, so that a line typed or deleted changes the piece it is in and leaves the pieces
// after it as they were.

/** A piece ends at the first chosen line's end after this many UTF-16 units, */
const shortestPiece = 8 * 1024;
/**
 * or, where no line's end is chosen, after this many (never between the halves of a
 * surrogate pair).
 */
const longestPiece = 64 * 1024;
/** About one line's end in this many is chosen. */
const chosenLineOneIn = 32;
/**
 * A line is known by this many units at its start and at its end: enough to tell lines apart,
 * and quick to read on every line of a megabyte.
 */
const edgeUnits = 12;

/** Whether a line's end is chosen, from the line's first and last units. */
function chosen(text: string, start: number, end: number): boolean {
  let hash = 0x811c9dc5;
  const head = Math.min(end, start + edgeUnits);
  for (let at = start; at < head; at++) hash = Math.imul(hash ^ text.charCodeAt(at), 0x01000193);
  for (let at = Math.max(head, end - edgeUnits); at < end; at++)
    hash = Math.imul(hash ^ text.charCodeAt(at), 0x01000193);
  return (hash >>> 0) % chosenLineOneIn === 0;
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/**
 * The pieces of the text that `lines` (without their line breaks) make joined by line breaks,
 * in order, each cut when it is asked for: a long text is cut a few pieces at a time between
 * the page's other tasks, and an editor's text is cut from its lines, never made one string.
 */
export function* piecesOfLines(lines: Iterable<string>): Generator<string, void, undefined> {
  // The piece so far.
  let parts: string[] = [];
  let length = 0;
  const piece = () => {
    const made = parts.join("");
    parts = [];
    length = 0;
    return made;
  };
  // One line, with its line break if it has one.
  function* place(line: string): Generator<string, void, undefined> {
    while (length + line.length > longestPiece) {
      // A long stretch without a chosen end is cut at the longest length.
      let cut = longestPiece - length;
      if (cut > 0 && isHighSurrogate(line.charCodeAt(cut - 1))) cut--;
      parts.push(line.slice(0, cut));
      yield piece();
      line = line.slice(cut);
    }
    parts.push(line);
    length += line.length;
    if (length >= shortestPiece && chosen(line, 0, line.length)) yield piece();
  }
  let previous: string | null = null;
  for (const line of lines) {
    if (previous !== null) yield* place(`${previous}\n`);
    previous = line;
  }
  if (previous) yield* place(previous);
  if (length > 0) yield piece();
}

/** The lines of a text, without their line breaks, as they are asked for. */
function* linesOf(text: string): Generator<string, void, undefined> {
  let start = 0;
  for (let newline = text.indexOf("\n"); newline !== -1; newline = text.indexOf("\n", start)) {
    yield text.slice(start, newline);
    start = newline + 1;
  }
  yield text.slice(start);
}

/** The text's pieces in order, as piecesOfLines cuts them. */
export function piecesOf(text: string): Generator<string, void, undefined> {
  return piecesOfLines(linesOf(text));
}

/** The text's pieces in order; joined, they are the text. */
export function cutIntoPieces(text: string): string[] {
  return [...piecesOf(text)];
}
