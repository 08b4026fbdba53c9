// The composed text alone, laid out for paper: lines of a chosen number of characters (with
// the manuscript rules of manuscript.ts: closing brackets and 。、 hang, ruby words kept whole),
// a chosen number of lines on each page, vertical or horizontal, each page numbered. The
// browser's own header and footer have no room: the page has no margin of its own.
import { layOut, type Unit } from "../notation/manuscript";
import { appendText } from "./notation-line";

export type Paper = "a4" | "b5" | "a6";

export interface PrintSettings {
  paper: Paper;
  vertical: boolean;
  columns: number;
  rows: number;
}

export const defaultPrintSettings: PrintSettings = {
  paper: "a4",
  vertical: true,
  columns: 20,
  rows: 20,
};

/** Width and height in millimetres, upright; the margin around the text. */
const papers: Record<Paper, { width: number; height: number; margin: number }> = {
  a4: { width: 210, height: 297, margin: 15 },
  b5: { width: 182, height: 257, margin: 13 }, // JIS B5, the Japanese one
  a6: { width: 105, height: 148, margin: 9 },
};

/** Room for the page number under the text, in millimetres. */
const numberRoom = 8;
/** A line's pitch is at least this many times its characters' size, to leave room for ruby. */
const pitchPerSize = 1.8;

/**
 * The size of the paper as printed: vertical writing on A4 and B5 lies on its side, as
 * manuscript paper does; a paperback page (A6) stands upright either way.
 */
export function pageSize(settings: PrintSettings): {
  width: number;
  height: number;
  margin: number;
} {
  const paper = papers[settings.paper];
  const landscape = settings.vertical && settings.paper !== "a6";
  return landscape ? { width: paper.height, height: paper.width, margin: paper.margin } : paper;
}

function unitElement(unit: Unit, vertical: boolean): Node {
  if (unit.kind === "ruby") {
    const ruby = document.createElement("ruby");
    appendText(ruby, unit.base, 0, unit.base.length, vertical);
    const reading = document.createElement("rt");
    reading.textContent = unit.reading;
    ruby.append(reading);
    return ruby;
  }
  const emphasis = document.createElement("em");
  emphasis.className = "emphasis";
  emphasis.textContent = unit.text;
  return emphasis;
}

function lineElement(units: Unit[], vertical: boolean): HTMLElement {
  const line = document.createElement("div");
  line.className = "print-line";
  let plain = "";
  const flush = () => {
    if (plain) appendText(line, plain, 0, plain.length, vertical);
    plain = "";
  };
  for (const unit of units) {
    if (unit.kind === "char" && !unit.emphasis) {
      plain += unit.text;
      continue;
    }
    flush();
    line.append(unitElement(unit, vertical));
  }
  flush();
  return line;
}

/** The pages of `text` as elements, and the @page rule that sizes the paper. */
export function printPages(
  text: string,
  settings: PrintSettings,
): { pages: HTMLElement[]; pageRule: string } {
  const { width, height, margin } = pageSize(settings);
  const textWidth = width - 2 * margin;
  const textHeight = height - 2 * margin - numberRoom;
  // Characters run along the lines, the lines across: the size is what both allow.
  const along = settings.vertical ? textHeight : textWidth;
  const across = settings.vertical ? textWidth : textHeight;
  const size = Math.min(along / settings.columns, across / settings.rows / pitchPerSize);
  const pitch = across / settings.rows;
  const lines = layOut(text, settings.columns);
  const pages: HTMLElement[] = [];
  for (let first = 0; first < Math.max(1, lines.length); first += settings.rows) {
    const page = document.createElement("div");
    page.className = "print-page";
    page.style.width = `${width}mm`;
    page.style.height = `${height}mm`;
    page.style.padding = `${margin}mm`;
    const body = document.createElement("div");
    body.className = `print-text ${settings.vertical ? "print-vertical" : "print-horizontal"}`;
    body.style.width = `${textWidth}mm`;
    body.style.height = `${textHeight}mm`;
    body.style.fontSize = `${size}mm`;
    body.style.lineHeight = `${pitch}mm`;
    // Every line, an empty one or one with ruby too, takes the same room.
    body.style.setProperty("--pitch", `${pitch}mm`);
    for (const units of lines.slice(first, first + settings.rows))
      body.append(lineElement(units, settings.vertical));
    const number = document.createElement("div");
    number.className = "print-number";
    number.textContent = String(pages.length + 1);
    page.append(body, number);
    pages.push(page);
  }
  return { pages, pageRule: `@page { size: ${width}mm ${height}mm; margin: 0; }` };
}

/**
 * Prints `text` (the dialog of the browser, where it can also be saved as PDF). The sheet stays
 * in the page until the printing ends.
 */
export function printText(text: string, settings: PrintSettings, language: string): void {
  document.querySelector(".print-sheet")?.remove();
  const { pages, pageRule } = printPages(text, settings);
  const sheet = document.createElement("div");
  sheet.className = "print-sheet";
  sheet.lang = language;
  const rule = document.createElement("style");
  rule.textContent = pageRule;
  sheet.append(rule, ...pages);
  document.body.append(sheet);
  document.body.classList.add("printing");
  const done = () => {
    window.removeEventListener("afterprint", done);
    document.body.classList.remove("printing");
    sheet.remove();
  };
  window.addEventListener("afterprint", done);
  window.print();
}
