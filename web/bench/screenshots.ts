// Screenshots of the page where a person would look: at a phone's size and a laptop's, in
// English and in Japanese (the page takes its language from the browser's), after a reload
// that brought the work back (with its notice), and after a folder was opened and a file saved
// into it (an in-memory folder, as the tests use).
//
//   node screenshots.mjs OUT_DIR
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { andComposed, editor, openPage, typeAtEnd, waitForComposition, withFolder } from "../tests/page-harness";

const outDir = process.argv[2] ?? "screenshots";
mkdirSync(outDir, { recursive: true });
const shots: string[] = [];

async function shoot(page: Page, name: string): Promise<void> {
  const path = join(outDir, `${name}.png`);
  await page.screenshot({ path });
  shots.push(path);
}

/// Opens the page, does `steps` and takes one screenshot.
async function shot(name: string, options: { locale: string; width: number; height: number }, steps: (page: Page) => Promise<void> = async () => {}) {
  const opened = await openPage({ locale: options.locale });
  try {
    await opened.page.setViewportSize({ width: options.width, height: options.height });
    await steps(opened.page);
    await shoot(opened.page, name);
  } finally {
    await opened.close();
  }
}

for (const locale of ["en-US", "ja-JP"]) {
  for (const [width, height] of [
    [390, 844],
    [1366, 768],
  ]) {
    await shot(`page-${width}x${height}-${locale}`, { locale, width, height });
  }
}

await shot("restored-after-reload", { locale: "en-US", width: 1366, height: 768 }, async (page) => {
  await typeAtEnd(page, "構文２.txt", "〈結び〉");
  await page.waitForFunction(() => (localStorage.getItem("sakubun.work") ?? "").includes("〈結び〉"));
  await page.reload();
  await waitForComposition(page, 0);
  await page.locator(".notice").waitFor();
});

await shot("folder-opened-and-saved", { locale: "en-US", width: 1366, height: 768 }, async (page) => {
  await withFolder(page, { "文字列.txt": "【色】:赤,青\n", "構文.txt": "〈文〉:【色】い花\n", "構文２.txt": "〈文〉が咲いた\n" });
  await page.reload();
  await waitForComposition(page, 0);
  await andComposed(page, () => page.click("button.open-folder"));
  await typeAtEnd(page, "構文２.txt", "〈文〉");
  await page.click(`${editor("構文２.txt")} button.save-file`);
  await page.waitForFunction(() => (window as unknown as { folderForTests: { writes: string[] } }).folderForTests.writes.length === 1);
});

console.log(shots.join("\n"));
