// The notation for ruby and emphasis, and the counts of characters and manuscript pages, on
// short texts worked out by hand (the guide shows the same table).
import assert from "node:assert/strict";
import { test } from "node:test";
import { countInSlices } from "../src/views/composition-counts";
import { countText, layOut } from "../src/notation/manuscript";
import { parseNotation, shownText } from "../src/notation/ruby-notation";
import { composedOf } from "./composed-of";

/** The tokens written out: [base/reading] for ruby, <text> for emphasis dots. */
function notation(line: string): string {
  return parseNotation(line)
    .map((token) =>
      token.kind === "text"
        ? token.text
        : token.kind === "ruby"
          ? `[${line.slice(token.baseStart, token.baseEnd)}/${token.reading}]`
          : `<${line.slice(token.innerStart, token.innerEnd)}>`,
    )
    .join("");
}

test("ruby and emphasis are read from the notation as posting sites read it", () => {
  for (const [line, expected] of [
    ["|親文字《おやもじ》です", "[親文字/おやもじ]です"],
    ["｜親文字《おやもじ》", "[親文字/おやもじ]"],
    ["|ruby《るび》", "[ruby/るび]"],
    ["これは漢字《かんじ》です", "これは[漢字/かんじ]です"],
    ["カタカナ漢字《かんじ》", "カタカナ[漢字/かんじ]"],
    ["佐々木《ささき》さん", "[佐々木/ささき]さん"],
    ["𠮷野《よしの》", "[𠮷野/よしの]"],
    ["二つ目|漢字《かんじ》と三《さん》", "二つ目[漢字/かんじ]と[三/さん]"],
    ["《《傍点》》と点", "<傍点>と点"],
    ["|《注》は括弧", "《注》は括弧"],
    ["|a|漢字《かん》", "|a[漢字/かん]"],
    ["|漢字《《傍点》》", "|漢字<傍点>"],
    // Left as written: no kanji before 《, an empty or unclosed reading, an empty emphasis.
    ["ひらがな《よみ》", "ひらがな《よみ》"],
    ["漢字《》", "漢字《》"],
    ["漢字《かんじ", "漢字《かんじ"],
    ["|漢字", "|漢字"],
    ["《《》》", "《《》》"],
    ["》と《", "》と《"],
    ["", ""],
  ]) {
    assert.equal(notation(line), expected, line);
    const tokens = parseNotation(line);
    // The tokens cover the line, one after the other.
    assert.deepEqual(
      tokens.map((token, index) => token.start === (index === 0 ? 0 : tokens[index - 1].end)),
      tokens.map(() => true),
      line,
    );
    assert.equal(tokens.length === 0 ? 0 : tokens[tokens.length - 1].end, line.length, line);
  }
  assert.equal(shownText("|親文字《おやもじ》と《《点》》と|《"), "親文字と点と《");
});

test("characters, spaces and line breaks are counted apart, and pages of 20 x 20", () => {
  const a = (count: number) => "あ".repeat(count);
  // text, characters, spaces, line breaks, manuscript lines, pages
  const table: [string, number, number, number, number, number][] = [
    ["", 0, 0, 0, 0, 0],
    ["あいう", 3, 0, 0, 1, 1],
    ["　春が来た。\n", 5, 1, 1, 1, 1],
    ["|漢字《かんじ》を読む", 5, 0, 0, 1, 1],
    ["山田太郎《やまだたろう》", 4, 0, 0, 1, 1],
    ["《《傍点》》です", 4, 0, 0, 1, 1],
    ["|《は括弧》", 5, 0, 0, 1, 1],
    ["ひらがな《よみ》", 8, 0, 0, 1, 1],
    ["𠮷野家", 3, 0, 0, 1, 1],
    ["a b\n\nc", 3, 1, 2, 3, 1],
    ["あ\r\nい\r\n", 2, 0, 2, 2, 1],
    [a(20), 20, 0, 0, 1, 1],
    [a(21), 21, 0, 0, 2, 1],
    [`${a(20)}。`, 21, 0, 0, 1, 1],
    [`${a(20)}。」`, 22, 0, 0, 1, 1],
    [`${a(20)}」あ`, 22, 0, 0, 2, 1],
    [`${a(18)}|漢字三《かんじさん》`, 21, 0, 0, 2, 1],
    [`${a(17)}|漢字三《かんじさん》`, 20, 0, 0, 1, 1],
    [a(400), 400, 0, 0, 20, 1],
    [a(401), 401, 0, 0, 21, 2],
    ["あ\n".repeat(20), 20, 0, 20, 20, 1],
    ["あ\n".repeat(21), 21, 0, 21, 21, 2],
  ];
  for (const [text, characters, spaces, lineBreaks, lines, pages] of table) {
    assert.deepEqual(
      countText(text),
      { characters, spaces, lineBreaks, lines, pages },
      JSON.stringify(text),
    );
  }
  // Another grid: 11 characters in lines of 5 make 3 lines, 2 pages of 2 lines.
  assert.deepEqual(countText("あいうえおかきくけこさ", { columns: 5, rows: 2 }), {
    characters: 11,
    spaces: 0,
    lineBreaks: 0,
    lines: 3,
    pages: 2,
  });
});

test("the lines laid out for print hold what the count counts", () => {
  const lines = layOut("　|東京《とうきょう》の《《空》》は青い。」\n\nあいうえおか。", 5);
  const written = lines.map((line) =>
    line
      .map((unit) =>
        unit.kind === "char"
          ? unit.emphasis
            ? `<${unit.text}>`
            : unit.text
          : `[${unit.base}/${unit.reading}]`,
      )
      .join(""),
  );
  assert.deepEqual(written, ["　[東京/とうきょう]の<空>", "は青い。」", "", "あいうえお", "か。"]);
  assert.equal(
    lines.length,
    countText("　|東京《とうきょう》の《《空》》は青い。」\n\nあいうえおか。", {
      columns: 5,
      rows: 20,
    }).lines,
  );
  // A ruby base longer than a line is split, its reading over the first part.
  assert.deepEqual(
    layOut("|一二三四五六七《ながい》", 5).map((line) =>
      line.map((unit) => (unit.kind === "ruby" ? `${unit.base}/${unit.reading}` : unit.text)),
    ),
    [["一二三四五/ながい"], ["六七/"]],
  );
});

test("a long text counted some lines at a time counts as it does whole", async () => {
  const lines = Array.from(
    { length: 6000 },
    (_, n) =>
      `${n % 7 === 0 ? "" : "　|東京《とうきょう》の《《空》》は"}${"あ".repeat(n % 45)}」\n`,
  );
  lines.push("最後の行は改行なし");
  const whole = countText(lines.join(""));
  // Node has no scheduler.yield; the page's fallback, a message port, would keep node running.
  Object.assign(globalThis, {
    scheduler: { yield: () => new Promise((resolve) => setTimeout(resolve)) },
  });
  assert.ok(lines.join("").length > 3 * 64 * 1024, "more than a few slices");
  assert.deepEqual(await countInSlices(composedOf(lines)), whole);
});
