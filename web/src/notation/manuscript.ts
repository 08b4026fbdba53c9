// Counts a composed text as posting sites and contests count it, and lays it out on squared
// manuscript paper (genkō yōshi): the count under each composition and the printed pages both
// come from here.
//
// - Characters are what a reader sees: ruby readings and the notation's marks (｜《》) are
//   not counted. Spaces (half-width, full-width, tab) and line breaks are counted apart.
//   Each Unicode code point counts one.
// - On the paper every shown character, spaces included, takes one square. Each paragraph (a
//   line of the text) starts on a new line, and an empty line takes a line of its own.
// - A closing bracket, 。 or 、 that would start a line hangs on the line before, below its
//   last square (so do several in a row, as in 。」).
// - A word with ruby is not split between lines: if it does not fit in what is left of the
//   line, it starts the next one (unless it is longer than a whole line).
// - Pages = lines / lines per page, rounded up: 400-character pages are 20 x 20.
import { parseNotation } from "./ruby-notation";

export interface Grid {
  /** Squares in one line. */
  columns: number;
  /** Lines on one page. */
  rows: number;
}

export const manuscriptGrid: Grid = { columns: 20, rows: 20 };

export interface Counts {
  /** Shown characters other than spaces and line breaks. */
  characters: number;
  spaces: number;
  lineBreaks: number;
  /** Lines of manuscript paper the text fills, and pages of it. */
  lines: number;
  pages: number;
}

/** One thing placed in a square (or in several, for a ruby base). */
export type Unit =
  | { kind: "char"; text: string; emphasis: boolean }
  | { kind: "ruby"; base: string; reading: string; squares: number };

const hanging = new Set([..."、。，．,.､｡」』）)］]｝}〕〉》】〙〗〟’”｣"]);
const space = new Set([" ", "\u3000", "\t"]);
const lineBreak = /\r\n|\n|\r/;

/** The paragraphs of a text: its lines, without a last empty one after a final line break. */
function paragraphs(text: string): string[] {
  if (text === "") return [];
  const lines = text.split(lineBreak);
  if (lines[lines.length - 1] === "") lines.pop();
  return lines;
}

/**
 * Lays one paragraph out in lines of `columns` squares; calls `line` with each line's units
 * when given (building them costs; counting needs only how many). Returns the number of lines.
 */
function layParagraph(
  paragraph: string,
  columns: number,
  line: ((units: Unit[]) => void) | null,
): number {
  let lines = 1;
  let used = 0;
  let current: Unit[] = [];
  const newLine = () => {
    if (line) line(current);
    current = [];
    lines++;
    used = 0;
  };
  const placeChar = (char: string, emphasis: boolean) => {
    if (used >= columns && !hanging.has(char)) newLine();
    used++;
    if (line) current.push({ kind: "char", text: char, emphasis });
  };
  for (const token of parseNotation(paragraph)) {
    if (token.kind === "ruby") {
      const base = paragraph.slice(token.baseStart, token.baseEnd);
      const squares = [...base].length;
      if (squares > columns) {
        // Longer than a line: split, the reading over its first part.
        const chars = [...base];
        for (let at = 0; at < chars.length;) {
          if (used >= columns) newLine();
          const take = Math.min(columns - used, chars.length - at);
          const part = chars.slice(at, at + take).join("");
          if (line)
            current.push({
              kind: "ruby",
              base: part,
              reading: at === 0 ? token.reading : "",
              squares: take,
            });
          used += take;
          at += take;
        }
        continue;
      }
      if (used + squares > columns && used > 0) newLine();
      used += squares;
      if (line) current.push({ kind: "ruby", base, reading: token.reading, squares });
      continue;
    }
    const text =
      token.kind === "text" ? token.text : paragraph.slice(token.innerStart, token.innerEnd);
    for (const char of text) placeChar(char, token.kind === "emphasis");
  }
  if (line) line(current);
  return lines;
}

/** The text's lines of manuscript paper, each a list of units. */
export function layOut(text: string, columns: number): Unit[][] {
  const lines: Unit[][] = [];
  for (const paragraph of paragraphs(text))
    layParagraph(paragraph, columns, (units) => lines.push(units));
  return lines;
}

export function countText(text: string, grid: Grid = manuscriptGrid): Counts {
  let characters = 0;
  let spaces = 0;
  let lines = 0;
  const all = paragraphs(text);
  for (const paragraph of all) {
    lines += layParagraph(paragraph, grid.columns, null);
    for (const token of parseNotation(paragraph)) {
      const shown =
        token.kind === "text"
          ? token.text
          : token.kind === "ruby"
            ? paragraph.slice(token.baseStart, token.baseEnd)
            : paragraph.slice(token.innerStart, token.innerEnd);
      for (const char of shown) {
        if (space.has(char)) spaces++;
        else characters++;
      }
    }
  }
  const lineBreaks = (text.match(/\r\n|\n|\r/g) ?? []).length;
  return { characters, spaces, lineBreaks, lines, pages: Math.ceil(lines / grid.rows) };
}
