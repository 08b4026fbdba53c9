// The frame the benchmarks time the page on, and opening it as the file chooser would.
import type { Page } from "playwright-core";

/**
 * About a megabyte: 20,000 lines that each hold the example's phrase keys, numbered so that
 * no two lines are alike.
 */
const line = "〈書き出し〉〈情景〉〈結び〉、そして風の音だけが残った。";
export const megabyteFrame = `${Array.from({ length: 20000 }, (_, n) => `${n}${line}`).join("\n")}\n`;

/**
 * Makes the frame's file (by default the megabyte above) inside the page, before any clock starts: playwright's own
 * setInputFiles builds it from base64 in one long task of its own on the page's thread.
 */
export async function placeFrame(page: Page, frame = megabyteFrame): Promise<void> {
  await page.evaluate((text) => {
    (window as unknown as { benchFile: File }).benchFile = new File([text], "構文２.txt", {
      type: "text/plain",
    });
  }, frame);
}

/** Picks the placed file in the frame editor's Open…, as the file chooser does. */
export async function pickFrame(page: Page): Promise<void> {
  await page.evaluate(() => {
    const input = document.querySelector<HTMLInputElement>(
      '.editor-panel[data-file="構文２.txt"] input[type=file]',
    )!;
    const picked = new DataTransfer();
    picked.items.add((window as unknown as { benchFile: File }).benchFile);
    input.files = picked.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
}
