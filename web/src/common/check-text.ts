// The words of the check of many compositions, in both languages.
import type { Language } from "sakubun-engine";

const english = {
  check: "Check 100",
  checking: "Checking 100 compositions…",
  checkedOf: (done: number, of: number) => `${done} of ${of} composed`,
  stop: "Stop",
  checkStopped: (done: number, of: number) =>
    `Check stopped after ${done} of ${of} compositions: what it counted so far is not shown. Check 100 runs it again.`,
  matchedIn: (n: number, of: number, times: number) =>
    `matched in ${n} of ${of} compositions, ${times} times in all`,
  matchedInNone: (of: number) => `matched in none of ${of} compositions`,
  replacedBy: (line: number) =>
    `never used: line ${line} defines the same key again, and its alternatives replace these`,
  neverDrawn: (of: number) => `never drawn in ${of}`,
  drawnNotUsed: (drawn: number, of: number) =>
    `drawn ${drawn} times in ${of}, never used: its key did not match where it was drawn`,
  drawnUsed: (drawn: number, used: number, of: number) =>
    `drawn ${drawn} times in ${of}, used ${used} times`,
  linesUsed: (used: number, defined: number, of: number) =>
    `Definition lines used: ${used} of ${defined}, in ${of} compositions.`,
  onlyOneText: "These files can make only one text.",
  aboutTexts: (figure: string) => `About ${figure} different texts.`,
  exactTexts: (figure: string) => `${figure} different texts.`,
  moreThanTexts: (figure: string) => `More than ${figure} different texts.`,
  largest: "Most of the variety comes from",
  varietyCounts:
    "Counted as every phrase key that takes part times the ways it can be filled (for each phrase, the alternatives of the word keys in it); two draws that happen to give the same text count twice.",
  stoppedByFault: (after: number, message: string) =>
    `Counting stopped after ${after} compositions: ${message}`,
  checkFailed: "The check could not run: the files have a fault (see Messages).",
};

export type CheckText = typeof english;

const japanese: CheckText = {
  check: "100 回ためす",
  checking: "100 回分を作って調べています…",
  checkedOf: (done, of) => `${of} 回のうち ${done} 回`,
  stop: "中止",
  checkStopped: (done, of) =>
    `${of} 回のうち ${done} 回で調べるのを中止しました。それまでに数えた分は表示しません。「100 回ためす」でもう一度調べられます。`,
  matchedIn: (n, of, times) => `${of} 回のうち ${n} 回で一致（合わせて ${times} か所）`,
  matchedInNone: (of) => `${of} 回のどれでも一致しませんでした`,
  replacedBy: (line) =>
    `使われません: ${line} 行目で同じキーがもう一度定義され、その候補に置き換わります`,
  neverDrawn: (of) => `${of} 回で一度も選ばれませんでした`,
  drawnNotUsed: (drawn, of) =>
    `${of} 回で ${drawn} 回選ばれましたが、一度も使われませんでした（選ばれた所でキーが一致しませんでした）`,
  drawnUsed: (drawn, used, of) => `${of} 回で ${drawn} 回選ばれ、${used} 回使われました`,
  linesUsed: (used, defined, of) => `${of} 回で使われた定義行: ${defined} 行のうち ${used} 行。`,
  onlyOneText: "このファイルからは 1 通りの文章しかできません。",
  aboutTexts: (figure) => `約 ${figure} 通りの文章ができます。`,
  exactTexts: (figure) => `${figure} 通りの文章ができます。`,
  moreThanTexts: (figure) => `${figure} 通りより多くの文章ができます。`,
  largest: "多様さの大きな元",
  varietyCounts:
    "文章に使われる構文キーごとの埋め方の数（構文ごとに、その中の単語キーの単語数の積）を掛け合わせた数です。たまたま同じ文章になる組み合わせも別に数えます。",
  stoppedByFault: (after, message) => `${after} 回目で数えるのをやめました: ${message}`,
  checkFailed: "調べられませんでした。ファイルに誤りがあります（「メッセージ」を見てください）。",
};

export function checkText(language: Language): CheckText {
  return language === "ja" ? japanese : english;
}

const superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";

/**
 * A count of texts as a writer reads it: exact up to ten thousand, rounded to two figures in
 * the language's own large units up to a thousand trillion ("3.2 million", "3200万"), and
 * beyond that as a power of ten ("4.7 × 10²³").
 */
export function textCount(texts: number, language: Language): { figure: string; rounded: boolean } {
  const locale = language === "ja" ? "ja-JP" : "en-US";
  if (texts < 10000) return { figure: new Intl.NumberFormat(locale).format(texts), rounded: false };
  if (texts < 1e15) {
    const figure = new Intl.NumberFormat(locale, {
      notation: "compact",
      compactDisplay: "long",
      maximumSignificantDigits: 2,
    }).format(texts);
    return { figure, rounded: true };
  }
  const [mantissa, exponent] = texts.toExponential(1).split("e+");
  return { figure: `${mantissa} × ${powerOfTen(Number(exponent))}`, rounded: true };
}

const powerOfTen = (exponent: number) =>
  `10${[...String(exponent)].map((digit) => superscripts[Number(digit)]).join("")}`;

/**
 * A count of texts as the engine writes it (decimal digits, or "10^N" past what it keeps
 * exactly), as a writer reads it: as textCount shows it while a double holds it to the unit
 * (below 10^15), and past that as the power of ten it passes ("more than 10³⁰⁸"), which
 * every count can be shown as, however large.
 */
export function bigTextCount(
  texts: string,
  language: Language,
): { figure: string; kind: "exact" | "about" | "more-than" } {
  const power = /^10\^(\d+)$/.exec(texts);
  if (power) return { figure: powerOfTen(Number(power[1])), kind: "more-than" };
  if (texts.length <= 15) {
    const { figure, rounded } = textCount(Number(texts), language);
    return { figure, kind: rounded ? "about" : "exact" };
  }
  // 10^(digits - 1) itself is the only count of its length that is not more than that power.
  const exactPower = /^10*$/.test(texts);
  return { figure: powerOfTen(texts.length - 1), kind: exactPower ? "exact" : "more-than" };
}
