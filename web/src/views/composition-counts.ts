// The line under each composition: its characters as posting sites count them, its spaces and
// line breaks, and its pages of 400-character manuscript paper. A long text is counted a slice
// at a time between other tasks, so that a megabyte never holds the page's thread.
import type { ComposeResult } from "sakubun-engine";
import { type Counts, countText, manuscriptGrid } from "../notation/manuscript";
import { lineLengths } from "../protocol/packed-trace";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

/// A text up to this many UTF-16 units is counted as it is shown; a longer one after, in
/// steps of about this many (whole lines), and between them the page gets its thread back once
/// counting has held it for `sliceMs`.
const stepUnits = 8 * 1024;
const sliceMs = 4;

/// The counts of a text given as its lines (each with its line break), counted some lines at a
/// time between other tasks, the first after the task that asks.
export async function countInSlices(lines: readonly string[]): Promise<Counts> {
  const total: Counts = { characters: 0, spaces: 0, lineBreaks: 0, lines: 0, pages: 0 };
  const length = lineLengths(lines);
  let sliceStart = -Infinity;
  for (let first = 0; first < lines.length; ) {
    if (performance.now() - sliceStart > sliceMs) {
      await yieldToPage();
      sliceStart = performance.now();
    }
    let end = first;
    for (let units = 0; end < lines.length && (end === first || units + length(end) <= stepUnits); end++) units += length(end);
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
  for (let index = 0; index < result.lines.length && units <= stepUnits; index++) units += length(index);
  if (units <= stepUnits) {
    element.textContent = text.counts(countText(result.lines.join("")));
  } else {
    // A long text is counted after it is shown.
    element.textContent = text.counting;
    void countInSlices(result.lines).then((counts) => (element.textContent = text.counts(counts)));
  }
  return element;
}
