// The notation writers type for ruby and emphasis dots, as the novel-posting sites read it:
//
//   |親文字《るび》   ruby over the text between the bar and 《 (the bar may be ASCII | or ｜)
//   漢字《かんじ》     ruby over the run of kanji just before 《
//   《《傍点》》       emphasis dots over the text between the double brackets
//   |《               a literal 《 (the bar is dropped), so that 《 can be written before a reading
//
// Anything that does not make one of these stays as it is, marks included: a bar with no
// reading after it, a 《 with no kanji before it and no bar, an empty reading, a 》 without a
// 《. Notation never reaches across a line break. Offsets are UTF-16 units into the line.

export type Token =
  /** Text shown as it is: `text` is what shows (a literal 《 shows without its bar). */
  | { kind: "text"; start: number; end: number; text: string }
  /** Ruby: the base is line[baseStart, baseEnd), shown; the reading goes over it. */
  | {
      kind: "ruby";
      start: number;
      end: number;
      baseStart: number;
      baseEnd: number;
      reading: string;
    }
  /** Emphasis dots over line[innerStart, innerEnd). */
  | { kind: "emphasis"; start: number; end: number; innerStart: number; innerEnd: number };

const isBar = (char: string) => char === "|" || char === "｜";
const open = "《";
const close = "》";
const kanji = /\p{Script=Han}/u;

/** The length in UTF-16 units of the code point at `at`: 2 for a surrogate pair. */
function codePointLength(line: string, at: number): number {
  const high = line.charCodeAt(at);
  if (high < 0xd800 || high > 0xdbff) return 1;
  const low = line.charCodeAt(at + 1);
  return low >= 0xdc00 && low <= 0xdfff ? 2 : 1;
}

/** Where the kanji run that ends at `end` starts (== end when there is none). */
function kanjiRunStart(line: string, end: number, floor: number): number {
  let at = end;
  while (at > floor) {
    const low = line.charCodeAt(at - 1);
    const width = low >= 0xdc00 && low <= 0xdfff && at - 2 >= floor ? 2 : 1;
    if (!kanji.test(line.slice(at - width, at))) break;
    at -= width;
  }
  return at;
}

/**
 * A reading starting after the 《 at `openAt`: the index of its 》, or -1 when there is none
 * (the reading is empty, or another 《 or a line break comes first).
 */
function readingEnd(line: string, openAt: number): number {
  for (let at = openAt + 1; at < line.length; at++) {
    const char = line[at];
    if (char === close) return at > openAt + 1 ? at : -1;
    if (char === open || char === "\n" || char === "\r") return -1;
  }
  return -1;
}

/** The line cut into tokens, in order; together they cover the line. */
export function parseNotation(line: string): Token[] {
  const tokens: Token[] = [];
  let plainStart = 0; // start of the plain text not yet in a token
  const flushPlain = (end: number) => {
    if (end > plainStart)
      tokens.push({ kind: "text", start: plainStart, end, text: line.slice(plainStart, end) });
  };
  let at = 0;
  while (at < line.length) {
    const char = line[at];
    if (isBar(char)) {
      if (line[at + 1] === open) {
        // |《 : a literal 《.
        flushPlain(at);
        tokens.push({ kind: "text", start: at, end: at + 2, text: open });
        plainStart = at = at + 2;
        continue;
      }
      const openAt = line.indexOf(open, at + 1);
      const breakAt = line.slice(at + 1, openAt === -1 ? at + 1 : openAt).search(/[\n\r|｜》]/);
      if (openAt > at + 1 && breakAt === -1 && line[openAt + 1] !== open) {
        const closeAt = readingEnd(line, openAt);
        if (closeAt !== -1) {
          flushPlain(at);
          tokens.push({
            kind: "ruby",
            start: at,
            end: closeAt + 1,
            baseStart: at + 1,
            baseEnd: openAt,
            reading: line.slice(openAt + 1, closeAt),
          });
          plainStart = at = closeAt + 1;
          continue;
        }
      }
      at++;
      continue;
    }
    if (char === open) {
      if (line[at + 1] === open) {
        // 《《傍点》》
        const closeAt = line.indexOf(close + close, at + 2);
        const inner = closeAt === -1 ? "" : line.slice(at + 2, closeAt);
        if (inner.length > 0 && !/[《》\n\r]/.test(inner)) {
          flushPlain(at);
          tokens.push({
            kind: "emphasis",
            start: at,
            end: closeAt + 2,
            innerStart: at + 2,
            innerEnd: closeAt,
          });
          plainStart = at = closeAt + 2;
          continue;
        }
        at++;
        continue;
      }
      const baseStart = kanjiRunStart(line, at, plainStart);
      const closeAt = baseStart < at ? readingEnd(line, at) : -1;
      if (closeAt !== -1) {
        flushPlain(baseStart);
        tokens.push({
          kind: "ruby",
          start: baseStart,
          end: closeAt + 1,
          baseStart,
          baseEnd: at,
          reading: line.slice(at + 1, closeAt),
        });
        plainStart = at = closeAt + 1;
        continue;
      }
    }
    at += codePointLength(line, at);
  }
  flushPlain(line.length);
  return tokens;
}

/** The line as a reader sees it, without the notation's marks and readings. */
export function shownText(line: string): string {
  return parseNotation(line)
    .map((token) =>
      token.kind === "text"
        ? token.text
        : token.kind === "ruby"
          ? line.slice(token.baseStart, token.baseEnd)
          : line.slice(token.innerStart, token.innerEnd),
    )
    .join("");
}
