// Draws one composed line with its ruby and emphasis dots (or its notation raw), the pieces of
// the trace kept: a piece that a ruby base or an emphasis cuts is drawn as several elements of
// the same origin. In the vertical view a number of two half-width digits stands upright in
// one square (tate-chū-yoko), also where a word and the frame each gave one of its digits;
// full-width digits stand upright one to a square, as they are.
import { parseNotation, type Token } from "../notation/ruby-notation";
import type { Piece } from "./trace-spans";

export interface LineLook {
  /** The notation as typed, marks and readings in the text. */
  raw: boolean;
  /** Two-digit numbers upright, for vertical writing. */
  upright: boolean;
}

const isDigit = (unit: number) => unit >= 0x30 && unit <= 0x39;

/**
 * The text body[from, to) into `parent`, a two-digit number upright where `upright` says,
 * judged by the whole line so that a longer number cut by a piece stays as it is.
 */
export function appendText(
  parent: Node,
  body: string,
  from: number,
  to: number,
  upright: boolean,
): void {
  if (!upright) {
    parent.appendChild(document.createTextNode(body.slice(from, to)));
    return;
  }
  let plain = from;
  for (let at = from; at + 1 < to; at++) {
    if (uprightAt(body, at)) {
      if (at > plain) parent.appendChild(document.createTextNode(body.slice(plain, at)));
      const number = document.createElement("span");
      number.className = "upright";
      number.textContent = body.slice(at, at + 2);
      parent.appendChild(number);
      plain = at + 2;
      at++;
    }
  }
  if (to > plain) parent.appendChild(document.createTextNode(body.slice(plain, to)));
}

/** Whether an upright number of two digits starts at `at`: exactly two digits in the line. */
const uprightAt = (body: string, at: number) =>
  isDigit(body.charCodeAt(at)) &&
  isDigit(body.charCodeAt(at + 1)) &&
  !isDigit(body.charCodeAt(at - 1)) &&
  !isDigit(body.charCodeAt(at + 2));

/**
 * The pieces with no end between the digits of an upright number: such a number (a word's
 * digit beside the frame's) goes whole to the piece with an origin, or else to the first.
 */
function piecesAroundNumbers(body: string, pieces: readonly Piece[]): readonly Piece[] {
  const ends = pieces.map((piece) => piece.start + piece.text.length);
  let moved = false;
  for (let index = 0; index + 1 < pieces.length; index++) {
    if (!uprightAt(body, ends[index] - 1)) continue;
    ends[index] += pieces[index].phrase === null && pieces[index + 1].phrase !== null ? -1 : 1;
    moved = true;
  }
  if (!moved) return pieces;
  return pieces
    .map((piece, index) => {
      const start = index === 0 ? piece.start : ends[index - 1];
      return { ...piece, start, text: body.slice(start, ends[index]) };
    })
    .filter((piece) => piece.text.length > 0);
}

/** Where each token's shown text stands in the line. */
function shownRange(token: Token): [number, number] {
  if (token.kind === "ruby") return [token.baseStart, token.baseEnd];
  if (token.kind === "emphasis") return [token.innerStart, token.innerEnd];
  return [token.end - token.text.length, token.end];
}

/**
 * Fills `row` with the line `body` cut into `pieces` (which cover it, in order); `pieceElement`
 * makes the element of a piece's part.
 */
export function drawLine(
  row: HTMLElement,
  body: string,
  pieces: readonly Piece[],
  look: LineLook,
  pieceElement: (piece: Piece) => HTMLElement,
): void {
  if (look.upright) pieces = piecesAroundNumbers(body, pieces);
  const tokens: Token[] = look.raw
    ? [{ kind: "text", start: 0, end: body.length, text: body }]
    : parseNotation(body);
  let next = 0; // the first piece that may still hold text not drawn
  const appendRange = (parent: Node, from: number, to: number) => {
    while (next < pieces.length && pieces[next].start + pieces[next].text.length <= from) next++;
    for (let index = next; index < pieces.length && pieces[index].start < to; index++) {
      const piece = pieces[index];
      const start = Math.max(from, piece.start);
      const end = Math.min(to, piece.start + piece.text.length);
      if (end <= start) continue;
      if (piece.phrase === null) {
        appendText(parent, body, start, end, look.upright);
        continue;
      }
      const element = pieceElement(piece);
      appendText(element, body, start, end, look.upright);
      parent.appendChild(element);
    }
  };
  for (const token of tokens) {
    const [from, to] = shownRange(token);
    if (token.kind === "text") {
      appendRange(row, from, to);
    } else if (token.kind === "ruby") {
      const ruby = document.createElement("ruby");
      appendRange(ruby, from, to);
      const open = document.createElement("rp");
      open.textContent = "（";
      const reading = document.createElement("rt");
      reading.textContent = token.reading;
      const close = document.createElement("rp");
      close.textContent = "）";
      ruby.append(open, reading, close);
      row.appendChild(ruby);
    } else {
      const emphasis = document.createElement("em");
      emphasis.className = "emphasis";
      appendRange(emphasis, from, to);
      row.appendChild(emphasis);
    }
  }
}
