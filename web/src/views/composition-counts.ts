// The line under each composition: its characters as posting sites count them, its spaces and
// line breaks, and its pages of 400-character manuscript paper. A long text is counted a slice
// at a time between other tasks, so that a megabyte never holds the page's thread.
import type { ComposeResult } from "sakubun-engine";
import { type Counts, countText, manuscriptGrid } from "../notation/manuscript";
import { lineLengths } from "../protocol/packed-trace";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

/// About this many UTF-16 units are counted in one task (whole lines).
const sliceUnits = 64 * 1024;

/// The counts of a text given as its lines (each with its line break), counted some lines at a
/// time between other tasks.
export async function countInSlices(lines: readonly string[]): Promise<Counts> {
  const total: Counts = { characters: 0, spaces: 0, lineBreaks: 0, lines: 0, pages: 0 };
  const length = lineLengths(lines);
  for (let first = 0; first < lines.length; ) {
    if (first > 0) await yieldToPage();
    let end = first;
    for (let units = 0; end < lines.length && (end === first || units + length(end) <= sliceUnits); end++) units += length(end);
    const part = countText(lines.slice(first, end).join(""));
    total.characters += part.characters;
    total.spaces += part.spaces;
    total.lineBreaks += part.lineBreaks;
    total.lines += part.lines;
    first = end;
  }
  total.pages = Math.ceil(total.lines / manuscriptGrid.rows);
  return total;
}

export function countsElement(result: ComposeResult, text: UiText): HTMLElement {
  const element = document.createElement("p");
  element.className = "counts";
  const length = lineLengths(result.lines);
  let units = 0;
  for (let index = 0; index < result.lines.length && units <= sliceUnits; index++) units += length(index);
  if (units <= sliceUnits) {
    element.textContent = text.counts(countText(result.lines.join("")));
  } else {
    // A long text is counted after it is shown.
    element.textContent = text.counting;
    void countInSlices(result.lines).then((counts) => (element.textContent = text.counts(counts)));
  }
  return element;
}
