// The line under each composition: its characters as posting sites count them, its spaces and
// line breaks, and its pages of 400-character manuscript paper. A long text is counted a slice
// at a time between other tasks, so that a megabyte never holds the page's thread.
import type { ComposeResult } from "sakubun-engine";
import { type Counts, countText, manuscriptGrid } from "./manuscript";
import type { UiText } from "./ui-text";
import { yieldToPage } from "./yield-to-page";

/// About this many UTF-16 units are counted in one task (cut at a line break).
const sliceUnits = 64 * 1024;

/// The counts of `text`, counted a slice of whole lines at a time.
export async function countInSlices(text: string): Promise<Counts> {
  const total: Counts = { characters: 0, spaces: 0, lineBreaks: 0, lines: 0, pages: 0 };
  for (let start = 0; start < text.length; ) {
    if (start > 0) await yieldToPage();
    const newline = text.indexOf("\n", start + sliceUnits);
    const end = newline === -1 ? text.length : newline + 1;
    const part = countText(text.slice(start, end));
    total.characters += part.characters;
    total.spaces += part.spaces;
    total.lineBreaks += part.lineBreaks;
    total.lines += part.lines;
    start = end;
  }
  total.pages = Math.ceil(total.lines / manuscriptGrid.rows);
  return total;
}

export function countsElement(result: ComposeResult, text: UiText): HTMLElement {
  const element = document.createElement("p");
  element.className = "counts";
  const whole = result.lines.join("");
  if (whole.length <= sliceUnits) {
    element.textContent = text.counts(countText(whole));
  } else {
    element.textContent = text.counting;
    void countInSlices(whole).then((counts) => (element.textContent = text.counts(counts)));
  }
  return element;
}
