// The line under each composition: its characters as posting sites count them, its spaces and
// line breaks, and its pages of 400-character manuscript paper. A long text is counted a slice
// at a time between other tasks, so that a megabyte never holds the page's thread.
import { type Counts, countText, manuscriptGrid } from "../notation/manuscript";
import type { ComposedText, PageResult } from "../protocol/composed-text";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

/// About this many UTF-16 units are counted in one task (whole lines).
const sliceUnits = 64 * 1024;

/// The counts of a composed text, counted some lines at a time between other tasks.
export async function countInSlices(text: ComposedText): Promise<Counts> {
  const total: Counts = { characters: 0, spaces: 0, lineBreaks: 0, lines: 0, pages: 0 };
  for (let first = 0; first < text.lineCount; ) {
    if (first > 0) await yieldToPage();
    let end = first;
    for (let units = 0; end < text.lineCount && (end === first || units + text.lineLength(end) <= sliceUnits); end++) units += text.lineLength(end);
    const part = countText(text.lines(first, end));
    total.characters += part.characters;
    total.spaces += part.spaces;
    total.lineBreaks += part.lineBreaks;
    total.lines += part.lines;
    first = end;
  }
  total.pages = Math.ceil(total.lines / manuscriptGrid.rows);
  return total;
}

export function countsElement(result: PageResult, text: UiText): HTMLElement {
  const element = document.createElement("p");
  element.className = "counts";
  const composed = result.text;
  if (composed.length <= sliceUnits) {
    element.textContent = text.counts(countText(composed.lines()));
  } else {
    // A long text is counted after it is shown.
    element.textContent = text.counting;
    void countInSlices(composed).then((counts) => (element.textContent = text.counts(counts)));
  }
  return element;
}
