// Screenshots of the page where a person would look: at a phone's size and a laptop's, in
// English and in Japanese (the page takes its language from the browser's), after a reload
// that brought the work back (with its notice), and after a folder was opened and a file saved
// into it (an in-memory folder, as the tests use); and the check of a hundred compositions on
// the example and on files that hold one of each slip the check names, in both languages.
//
//   node screenshots.mjs OUT_DIR
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import {
  andComposed,
  editor,
  openPage,
  replaceText,
  setSeed,
  typeAtEnd,
  waitForComposition,
  waitForKept,
  withFolder,
} from "../tests/page-harness";

const outDir = process.argv[2] ?? "screenshots";
mkdirSync(outDir, { recursive: true });
const shots: string[] = [];

async function shoot(page: Page, name: string): Promise<void> {
  const path = join(outDir, `${name}.png`);
  await page.screenshot({ path });
  shots.push(path);
}

/** Opens the page, does `steps` and takes one screenshot. */
async function shot(
  name: string,
  options: { locale: string; width: number; height: number },
  steps: (page: Page) => Promise<void> = async () => {},
) {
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
  await waitForKept(page, (kept) => kept.files.frame!.endsWith("〈結び〉"), "the typed frame");
  await page.reload();
  await waitForComposition(page, 0);
  await page.locator(".notice").waitFor();
});

await shot(
  "folder-opened-and-saved",
  { locale: "en-US", width: 1366, height: 768 },
  async (page) => {
    await withFolder(page, {
      "文字列.txt": "【色】:赤,青\n",
      "構文.txt": "〈文〉:【色】い花\n",
      "構文２.txt": "〈文〉が咲いた\n",
    });
    await page.reload();
    await waitForComposition(page, 0);
    await andComposed(page, () => page.click("button.open-folder"));
    await typeAtEnd(page, "構文２.txt", "〈文〉");
    await page.click(`${editor("構文２.txt")} button.save-file`);
    await page.waitForFunction(
      () =>
        (window as unknown as { folderForTests: { writes: string[] } }).folderForTests.writes
          .length === 1,
    );
  },
);

/**
 * Files with one of each slip: a word with 「、」, a word listed twice, a key defined twice, a
 * key with a space before its ":", a word key written into the frame, a bracket that does
 * not pair up.
 */
const slips = {
  "文字列.txt":
    "【季節】:春,夏,秋,冬\n【花】:桜、梅\n【色】:赤,青,赤\n【鳥】:鶯,燕\n【鳥】:雀,白鷺\n【風】 :そよ風,木枯らし\n【空】:青空,曇り空\n【雲]:白い雲,雨雲\n",
  "構文.txt":
    "〈題〉:【季節】の【花】,【色】の【鳥】\n〈結び〉:【風】が吹いた。,【雲】が流れた。\n",
  "構文２.txt": "〈題〉\n\n【空】の下で、〈結び〉\n",
};

async function check(page: Page): Promise<void> {
  await setSeed(page, "check");
  await page.click("button.check-hundred");
  await page.waitForFunction(() => document.body.dataset.check === "done");
}

for (const locale of ["en-US", "ja-JP"]) {
  await shot(`check-example-${locale}`, { locale, width: 1366, height: 900 }, check);
  await shot(`check-slips-${locale}`, { locale, width: 1366, height: 900 }, async (page) => {
    for (const [name, text] of Object.entries(slips)) await replaceText(page, name, text);
    await check(page);
  });
}

console.log(shots.join("\n"));
