// The page's own words in both languages. What the engine says (diagnostics) comes from the
// program's message catalog instead, through the `language` passed to compose.
import type { Language } from "sakubun-engine";

const english = {
  title: "sakubun",
  subtitle: "composes text by random substitution",
  wordFile: "Words",
  phraseFile: "Phrases",
  frameFile: "Frame",
  open: "Open…",
  save: "Save",
  seed: "Seed",
  seedPlaceholder: "random",
  composeAgain: "Compose again",
  composeTen: "Compose 10",
  saveOutput: "Save 出力.txt",
  lineEnding: "Line endings",
  composed: "Composed text",
  composing: "Composing…",
  faults: "Messages",
  noFaults: "No messages.",
  engineLoading: "Loading the engine…",
  engineFailed: "The engine could not start:",
  key: "key",
  alternative: "alternative",
  places: "places",
  decodedFrom: (encoding: string) =>
    `Shown decoded as ${encoding}; composed from the file's own bytes until you edit it.`,
  dropHint: "Drop a file here to open it",
  sample: (n: number) => `Composition ${n}`,
  severity: { error: "error", warning: "warning", note: "note" },
};

export type UiText = typeof english;

const japanese: UiText = {
  title: "sakubun",
  subtitle: "ランダムな置き換えで文章を作ります",
  wordFile: "単語",
  phraseFile: "構文",
  frameFile: "枠",
  open: "開く…",
  save: "保存",
  seed: "シード",
  seedPlaceholder: "ランダム",
  composeAgain: "もう一度作る",
  composeTen: "10 回作る",
  saveOutput: "出力.txt を保存",
  lineEnding: "改行",
  composed: "できあがった文章",
  composing: "作成中…",
  faults: "メッセージ",
  noFaults: "メッセージはありません。",
  engineLoading: "エンジンを読み込んでいます…",
  engineFailed: "エンジンを起動できませんでした:",
  key: "キー",
  alternative: "候補",
  places: "か所",
  decodedFrom: (encoding: string) =>
    `${encoding} として表示しています。編集するまでは、ファイルのバイト列のまま文章を作ります。`,
  dropHint: "ここにファイルをドロップすると開きます",
  sample: (n: number) => `${n} 回目`,
  severity: { error: "エラー", warning: "警告", note: "注記" },
};

/// Japanese for a browser whose first language is Japanese, English otherwise.
export function pickLanguage(browserLanguage: string): Language {
  return /^ja\b/i.test(browserLanguage) ? "ja" : "en";
}

export function uiText(language: Language): UiText {
  return language === "ja" ? japanese : english;
}
