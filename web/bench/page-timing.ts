// Times the page in headless chromium: how long after opening it the engine has loaded and
// composed the example, and how long from an edit to the recomposed example; and the size of
// sakubun.html, raw and gzipped. Prints one table with each figure against its target.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launchOffline } from "../tests/chromium";

declare const BUILD_DIR: string;
const runs = Number(process.argv[2] ?? 10);
const htmlPath = join(BUILD_DIR, "sakubun.html");

// Installed before the page's own script: notes when each composition is shown and when each
// edit reached the page.
const recordTimes = () => {
  const times = { composed: [] as number[], edits: [] as number[], editors: 0 };
  (window as unknown as { sakubunTimes: typeof times }).sakubunTimes = times;
  document.addEventListener("beforeinput", () => times.edits.push(performance.now()), true);
  new MutationObserver(() => {
    if (document.body.dataset.status !== "composing") times.composed.push(performance.now());
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-compositions"] });
  new MutationObserver(() => {
    if (document.body.dataset.editors && !times.editors) times.editors = performance.now();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-editors"] });
};

type Times = { composed: number[]; edits: number[]; editors: number };
const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const readyTimes: number[] = [];
const editorTimes: number[] = [];
const editTimes: number[] = [];
for (let run = 0; run < runs; run++) {
  const browser = await launchOffline();
  const page = await browser.context.newPage();
  await page.addInitScript(recordTimes);
  await page.goto(pathToFileURL(htmlPath).href);
  await page.waitForFunction(() => Number(document.body.dataset.compositions ?? 0) >= 1);
  const first = await page.evaluate(
    () => (window as unknown as { sakubunTimes: Times }).sakubunTimes.composed[0],
  );
  readyTimes.push(first);
  await page.waitForFunction(() => document.body.dataset.editors === "ready");
  editorTimes.push(
    await page.evaluate(() => (window as unknown as { sakubunTimes: Times }).sakubunTimes.editors),
  );

  // Each edit appends a character to the frame's last line and waits for its composition.
  await page.click('.editor-panel[data-file="構文２.txt"] .cm-content');
  await page.keyboard.press("Control+End");
  for (let edit = 0; edit < 10; edit++) {
    const before = await page.evaluate(() => Number(document.body.dataset.compositions));
    await page.keyboard.insertText("。");
    await page.waitForFunction(
      (count) => Number(document.body.dataset.compositions) > count,
      before,
    );
    const times = await page.evaluate(
      () => (window as unknown as { sakubunTimes: Times }).sakubunTimes,
    );
    editTimes.push(times.composed.at(-1)! - times.edits.at(-1)!);
  }
  if (browser.networkRequests.length > 0)
    throw new Error(`the page asked the network for ${browser.networkRequests.join(", ")}`);
  await browser.close();
}

const html = readFileSync(htmlPath);
const gzipped = gzipSync(html, { level: 9 }).length;
const megabytes = (bytes: number) => (bytes / 1024 / 1024).toFixed(2);
const rows: [string, string, string, boolean][] = [
  [
    "page ready (engine loaded, example composed), median",
    `${median(readyTimes).toFixed(0)} ms`,
    "≤ 800 ms",
    median(readyTimes) <= 800,
  ],
  ["page ready, slowest", `${Math.max(...readyTimes).toFixed(0)} ms`, "", true],
  [
    "editors built (after the text is shown), median",
    `${median(editorTimes).toFixed(0)} ms`,
    "",
    true,
  ],
  [
    "edit to composed example, median",
    `${median(editTimes).toFixed(1)} ms`,
    "< 50 ms",
    median(editTimes) < 50,
  ],
  ["edit to composed example, slowest", `${Math.max(...editTimes).toFixed(1)} ms`, "", true],
  ["sakubun.html", `${megabytes(html.length)} MB`, "≤ 3 MB", html.length <= 3 * 1024 * 1024],
  ["sakubun.html gzipped", `${megabytes(gzipped)} MB`, "≤ 1.2 MB", gzipped <= 1.2 * 1024 * 1024],
];
console.log(`${runs} page loads, ${editTimes.length} edits`);
for (const [what, figure, target, pass] of rows) {
  console.log(
    `${what.padEnd(54)} ${figure.padStart(10)}  ${target.padEnd(9)} ${target ? (pass ? "pass" : "FAIL") : ""}`,
  );
}
