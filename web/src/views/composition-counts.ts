// The line under each composition: its characters as posting sites count them, its spaces and
// line breaks, and its pages of 400-character manuscript paper. A long text is counted a slice
// at a time between other tasks, so that a megabyte never holds the page's thread.
import { type Counts, countText, manuscriptGrid } from "../notation/manuscript";
import type { ComposedText, PageResult } from "../protocol/composed-text";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

/**
 * A text up to this many UTF-16 units is counted as it is shown; a longer one after, in
 * steps of about this many (whole lines), and between them the page gets its thread back once
 * counting has held it for `sliceMs`.
 */
const stepUnits = 8 * 1024;
const sliceMs = 4;

/**
 * The counts of a composed text, counted some lines at a time between other tasks, the first
 * after the task that asks.
 */
export async function countInSlices(text: ComposedText): Promise<Counts> {
  const total: Counts = { characters: 0, spaces: 0, lineBreaks: 0, lines: 0, pages: 0 };
  let sliceStart = -Infinity;
  for (let first = 0; first < text.lineCount;) {
    if (performance.now() - sliceStart > sliceMs) {
      await yieldToPage();
      sliceStart = performance.now();
    }
    let end = first;
    for (
      let units = 0;
      end < text.lineCount && (end === first || units + text.lineLength(end) <= stepUnits);
      end++
    )
      units += text.lineLength(end);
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
  if (composed.length <= stepUnits) {
    element.textContent = text.counts(countText(composed.lines()));
  } else {
    // A long text is counted after it is shown.
    element.textContent = text.counting;
    void countInSlices(composed).then((counts) => (element.textContent = text.counts(counts)));
  }
  return element;
}
