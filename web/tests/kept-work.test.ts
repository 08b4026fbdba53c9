// Work kept at any size a writer opens: a frame of 20 MB in which no line repeats, opened with
// Open… from a file on disk and typed in, comes back byte for byte after a reload with the other
// files, the seed and the line ending; a frame the storage has no room for takes nothing else
// with it; work an earlier version of the page kept in localStorage is moved; storage that is
// blocked is said. The frame is made of numbered lines of kana and kanji, or read from the file
// SAKUBUN_BIG_FRAME names (bench/web-kept-work.sh gives real prose there).
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import type { Page } from "playwright-core";
import {
  andComposed,
  editor,
  example,
  keptWork,
  type OpenedPage,
  openPage,
  screenshot,
  setSeed,
  typeAtEnd,
  waitForComposition,
  waitForKept,
} from "./page-harness";

/** About `bytes` of UTF-8 in lines that each differ from every other. */
function uniqueLines(bytes: number): string {
  const characters =
    "あいうえおかきくけこさしすせそたちつてとなにぬねの山川花鳥風月雪空海森林道町駅雨音光影夜朝";
  let state = 20261218;
  const lines: string[] = [];
  for (let total = 0, n = 0; total < bytes; n++) {
    let line = `${n}　`;
    for (let i = 0; i < 36; i++) {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      line += characters[state % characters.length];
    }
    lines.push(line);
    total += Buffer.byteLength(line) + 1;
  }
  return `${lines.join("\n")}\n`;
}

const bigFrame = process.env.SAKUBUN_BIG_FRAME
  ? readFileSync(process.env.SAKUBUN_BIG_FRAME, "utf8")
  : uniqueLines(20_000_000);
const folder = mkdtempSync(join(tmpdir(), "sakubun-big-"));
const bigFramePath = join(folder, "構文２.txt");
writeFileSync(bigFramePath, bigFrame);
after(() => rmSync(folder, { recursive: true, force: true }));

/** Opens `path` in an editor as a person does: Open…, then the file in the browser's picker. */
async function openFromDisk(page: Page, file: string, path: string): Promise<void> {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click(`${editor(file)} button.open-file`),
  ]);
  await chooser.setFiles(path);
}

/** The bytes Save writes for an editor's file. */
async function savedBytes(page: Page, file: string): Promise<Buffer> {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.click(`${editor(file)} button.save-file`),
  ]);
  return readFileSync(await download.path());
}

const tail = (text: string) => `${text.length}:…${text.slice(-20)}`;
const words = `${example.words}【天気】:晴れ,曇り\n`;

describe("a frame of 20 MB", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("opened from disk and typed in comes back byte for byte after a reload, with the other files, the seed and the line ending", async () => {
    const { page } = opened;
    await setSeed(page, "二十");
    await page.selectOption(".line-ending-select", "crlf");
    await typeAtEnd(page, "文字列.txt", "【天気】:晴れ,曇り\n");
    await andComposed(page, () => openFromDisk(page, "構文２.txt", bigFramePath));
    await typeAtEnd(page, "構文２.txt", "最後の行");
    const frame = `${bigFrame}最後の行`;
    await waitForKept(
      page,
      (kept) =>
        kept.files.frame === tail(frame) &&
        kept.files.words === tail(words) &&
        kept.seed === "二十" &&
        kept.lineEnding === "crlf",
      "the typed frame",
      20,
    );

    await page.reload();
    await waitForComposition(page, 0);
    assert.match(await page.locator(".notice").innerText(), /last visit is back\. /);
    assert.equal(await page.inputValue(".seed-input"), "二十");
    assert.equal(await page.inputValue(".line-ending-select"), "crlf");
    assert.ok(
      (await savedBytes(page, "構文２.txt")).equals(Buffer.from(frame)),
      "the frame comes back byte for byte",
    );
    assert.equal((await savedBytes(page, "文字列.txt")).toString(), words);
    assert.equal((await savedBytes(page, "構文.txt")).toString(), example.phrases);
  });
});

describe("storage with no room for the frame", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
    // The origin's room: a few megabytes, as a browser gives a page on a full disk. A write that
    // does not fit fails as the browser's own do: its transaction is aborted with a
    // QuotaExceededError, and what it wrote is undone.
    await opened.page.addInitScript(() => {
      const room = 4_000_000;
      const sizes = new Map<string, number>();
      const aborting = new WeakSet<IDBTransaction>();
      let used = 0;
      const change = (transaction: IDBTransaction, key: string, size: number) => {
        const before = sizes.get(key) ?? 0;
        used += size - before;
        if (size) sizes.set(key, size);
        else sizes.delete(key);
        transaction.addEventListener("abort", () => {
          used -= size - before;
          if (before) sizes.set(key, before);
          else sizes.delete(key);
        });
      };
      const { put, delete: remove } = IDBObjectStore.prototype;
      IDBObjectStore.prototype.put = function (value: unknown, key?: IDBValidKey) {
        const request = put.call(this, value, key);
        change(
          this.transaction,
          `${this.name}/${String(key)}`,
          typeof value === "string" ? value.length * 2 : JSON.stringify(value).length * 2,
        );
        const transaction = this.transaction;
        if (used > room && !aborting.has(transaction)) {
          aborting.add(transaction);
          Object.defineProperty(transaction, "error", {
            value: new DOMException("The quota has been exceeded.", "QuotaExceededError"),
          });
          queueMicrotask(() => transaction.abort());
        }
        return request;
      };
      IDBObjectStore.prototype.delete = function (key: IDBValidKey | IDBKeyRange) {
        change(this.transaction, `${this.name}/${String(key)}`, 0);
        return remove.call(this, key);
      };
    });
    await opened.page.reload();
    await waitForComposition(opened.page, 0);
  });
  after(async () => {
    await opened.close();
  });

  test("keeps the other files, the seed and the line ending, and names the frame, now and after a reload", async () => {
    const { page } = opened;
    await setSeed(page, "残す");
    await page.selectOption(".line-ending-select", "crlf");
    await typeAtEnd(page, "文字列.txt", "【天気】:晴れ,曇り\n");
    await waitForKept(
      page,
      (kept) => kept.files.words === words && kept.seed === "残す",
      "the typed words",
    );
    await andComposed(page, () => openFromDisk(page, "構文２.txt", bigFramePath));
    const notice = page.locator(".notice .notice-message");
    await page.waitForFunction(
      () => document.querySelector(".notice")?.getAttribute("data-kind") === "warning",
    );
    const said = await notice.innerText();
    console.log(`notice: ${said}`);
    assert.equal(
      said,
      "The browser's storage has no room for 構文２.txt: the other files, the seed and the line ending are kept, that one is not. Save it before you close the page.",
    );
    await screenshot(page, "frame-not-kept");
    // Typing elsewhere is still kept, and the frame stays as it was last kept.
    await typeAtEnd(page, "構文.txt", "〈天〉:【天気】\n");
    await waitForKept(
      page,
      (kept) =>
        kept.files.phrases === `${example.phrases}〈天〉:【天気】\n` &&
        kept.files.frame === example.frame &&
        kept.notKept.join() === "frame" &&
        kept.lineEnding === "crlf",
      "the typed phrases beside the frame as last kept",
    );

    await page.reload();
    await waitForComposition(page, 0);
    const restored = await notice.innerText();
    console.log(`notice after the reload: ${restored}`);
    assert.match(restored, /except the last changes to 構文２\.txt/);
    assert.equal(await page.inputValue(".seed-input"), "残す");
    assert.equal(await page.inputValue(".line-ending-select"), "crlf");
    assert.equal((await savedBytes(page, "文字列.txt")).toString(), words);
    assert.equal(
      (await savedBytes(page, "構文.txt")).toString(),
      `${example.phrases}〈天〉:【天気】\n`,
    );
    assert.equal((await savedBytes(page, "構文２.txt")).toString(), example.frame);
  });
});

describe("work kept by an earlier version of the page", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
  });
  after(async () => {
    await opened.close();
  });

  test("in localStorage, in pieces, is moved into IndexedDB once and comes back", async () => {
    const { page } = opened;
    const frame = uniqueLines(100_000);
    await page.evaluate((frame) => {
      const half = frame.indexOf("\n", frame.length >> 1) + 1;
      localStorage.setItem("sakubun.piece.old.0", frame.slice(0, half));
      localStorage.setItem("sakubun.piece.old.1", frame.slice(half));
      localStorage.setItem(
        "sakubun.work",
        JSON.stringify({
          files: {
            words: "【色】:赤\n",
            phrases: "〈文〉:【色】い花\n",
            frame: { pieces: ["sakubun.piece.old.0", "sakubun.piece.old.1"] },
          },
          seed: "古い",
          lineEnding: "crlf",
          revision: 7,
          tab: "old",
        }),
      );
    }, frame);
    for (const visit of ["moved", "read again"]) {
      await page.reload();
      await waitForComposition(page, 0);
      assert.equal(await page.inputValue(".seed-input"), "古い", visit);
      assert.equal((await savedBytes(page, "構文２.txt")).toString(), frame, visit);
      assert.equal((await savedBytes(page, "構文.txt")).toString(), "〈文〉:【色】い花\n", visit);
      assert.deepEqual(
        await page.evaluate(() =>
          Object.keys(localStorage).filter(
            (key) => key === "sakubun.work" || key.startsWith("sakubun.piece."),
          ),
        ),
        [],
        visit,
      );
    }
    assert.equal((await keptWork(page))?.files.frame, frame);
  });
});

describe("storage the browser blocks", () => {
  let opened: OpenedPage;
  before(async () => {
    opened = await openPage();
    await opened.page.addInitScript(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException("The operation is insecure.", "SecurityError");
      };
    });
    await opened.page.reload();
    await waitForComposition(opened.page, 0);
  });
  after(async () => {
    await opened.close();
  });

  test("the page composes from the example and says that the work is not kept", async () => {
    const { page } = opened;
    await typeAtEnd(page, "構文２.txt", "終わり");
    await page
      .locator(".notice .notice-message")
      .getByText("does not let this page keep your work")
      .waitFor();
  });
});
