// The page's own words in both languages. What the engine says (diagnostics) comes from the
// program's message catalog instead, through the `language` passed to compose.
import { fileNames, type Language } from "sakubun-engine";
import type { Counts } from "../notation/manuscript";

/** "1 line", "2 lines", "1,234 lines". */
const countOf = (count: number, noun: string) =>
  `${count.toLocaleString("en")} ${noun}${count === 1 ? "" : "s"}`;

/** Whether a file the page saved is the composed text (a sample of Compose 10 has a number added). */
const isOutputName = (name: string) => name.startsWith(fileNames.output.replace(/\.txt$/, ""));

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
  saveOutput: `Save ${fileNames.output}`,
  lineEnding: "Line endings",
  composed: "Composed text",
  composing: "Composing…",
  faults: "Messages",
  noFaults: "No messages.",
  keyDefinedAt: (file: string, line: number) => `Go to the key's definition: ${file}, line ${line}`,
  engineLoading: "Getting ready…",
  engineFailed: "The page could not get ready to compose:",
  alternative: "alternative",
  places: "places",
  decodedFrom: (encoding: string) =>
    encoding === "UTF-8 (with faults)"
      ? "Shown as UTF-8, with � for each byte that UTF-8 cannot read; composed from the file's own bytes until you edit it."
      : `Shown decoded as ${encoding}; composed from the file's own bytes until you edit it.`,
  sample: (n: number) => `Composition ${n}`,
  close: "Close",
  lineEndingLf: "LF (Mac, Linux)",
  lineEndingCrlf: "CR LF (Windows)",
  openFolder: "Open folder…",
  folderOpened: (folder: string) => `Folder: ${folder}`,
  folderRead: (folder: string) =>
    `Read ${fileNames.words}, ${fileNames.phrases} and ${fileNames.frame} from the folder “${folder}”. Save writes each file back there.`,
  folderMissing: (folder: string, names: string[]) =>
    `The folder “${folder}” has no ${names.join(", ")}; those editors keep their text. Save writes each file into the folder.`,
  folderFailed: (reason: string) => `The folder could not be opened: ${reason}`,
  loadExample: "Example",
  newFiles: "New",
  confirmExample:
    "Replace the three files in the editors with the example? Undo (Ctrl+Z) in an editor brings its text back.",
  confirmNew:
    "Empty the three editors to start anew? Undo (Ctrl+Z) in an editor brings its text back.",
  workRestored:
    "Your work from the last visit is back. “Example” starts again from the example, “New” from empty files.",
  changedInAnotherTab:
    "This page is open in another tab too, and that tab has kept its own work. What you type here is not kept until you choose:",
  keepThisTab: "Keep this tab's work",
  loadOtherTab: "Load the other tab's work",
  storageUnavailable:
    "The browser does not let this page keep your work (its storage is blocked or full): save your files before you close the page.",
  filesNotKept: (names: string[]) =>
    `The browser's storage has no room for ${names.join(", ")}: the other files, the seed and the line ending are kept, ${names.length > 1 ? "those are" : "that one is"} not. Save ${names.length > 1 ? "them" : "it"} before you close the page.`,
  restoredButNotKept: (names: string[]) =>
    `Your work from the last visit is back, except the last changes to ${names.join(", ")}: the browser's storage had no room for them, so ${names.length > 1 ? "those files are" : "that file is"} as last kept (empty if never).`,
  saveOutputOf: (n: number) => `Save ${fileNames.output} (composition ${n})`,
  saveAllOutputs: "Save all ten",
  saveThisOne: "save this one",
  showingLastGood: "The files have a fault: the text shown is the last one composed without it.",
  nothingComposedYet: "Nothing is composed yet: nothing was saved.",
  outputNotSavedFault: `Nothing was saved: the files have a fault (see Messages), and the program would write no complete ${fileNames.output}. Fix it and save again.`,
  downloaded: (name: string) =>
    isOutputName(name)
      ? `${name} went to the browser's downloads folder (if a file of that name was already there, the browser names the new one “${name.replace(/\.txt$/, "")} (1).txt”).`
      : `${name} went to the browser's downloads folder. sakubun.exe looks for it beside the other files: move it there (if a file of that name was already in the downloads, the browser names the new one “${name.replace(/\.txt$/, "")} (1).txt”).`,
  savedInFolder: (name: string, folder: string) => `Saved ${name} in the folder “${folder}”.`,
  saveFailed: (name: string, reason: string) => `${name} was not saved: ${reason}`,
  counts: (counts: Counts) =>
    `${countOf(counts.characters, "character")} · ${countOf(counts.spaces, "space")} and ${countOf(counts.lineBreaks, "line break")} apart · ${countOf(counts.pages, "manuscript page")} of 20 × 20 (${countOf(counts.lines, "line")})`,
  counting: "Counting…",
  readingView: "How the text is shown",
  vertical: "Vertical",
  rawNotation: "Ruby notation as typed",
  copyForPosting: "Copy for posting",
  copied: (ending: string) =>
    `Copied the composition with ${ending} line endings, its ruby notation as typed.`,
  copyFailed: (reason: string) => `The browser did not let the page copy: ${reason}`,
  print: "Print…",
  printOptions: "Print or save as PDF",
  paper: "Paper",
  paperA6: "文庫 (A6)",
  writing: "Writing",
  writingVertical: "Vertical",
  writingHorizontal: "Horizontal",
  charactersPerLine: "Characters per line",
  linesPerPage: "Lines per page",
  printNow: "Print",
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
  saveOutput: `${fileNames.output} を保存`,
  lineEnding: "改行",
  composed: "できあがった文章",
  composing: "作成中…",
  faults: "メッセージ",
  noFaults: "メッセージはありません。",
  keyDefinedAt: (file: string, line: number) => `キーの定義へ移動: ${file} の ${line} 行目`,
  engineLoading: "準備しています…",
  engineFailed: "文章を作る準備ができませんでした:",
  alternative: "候補",
  places: "か所",
  decodedFrom: (encoding: string) =>
    encoding === "UTF-8 (with faults)"
      ? "UTF-8 として表示しています。UTF-8 として読めないバイトは � で表しています。編集するまでは、ファイルのバイト列のまま文章を作ります。"
      : `${encoding} として表示しています。編集するまでは、ファイルのバイト列のまま文章を作ります。`,
  sample: (n: number) => `${n} 回目`,
  close: "閉じる",
  lineEndingLf: "LF（Mac・Linux）",
  lineEndingCrlf: "CR LF（Windows）",
  openFolder: "フォルダーを開く…",
  folderOpened: (folder: string) => `フォルダー: ${folder}`,
  folderRead: (folder: string) =>
    `フォルダー「${folder}」から「${fileNames.words}」「${fileNames.phrases}」「${fileNames.frame}」を読み込みました。「保存」を押すと、それぞれのファイルをこのフォルダーに書き戻します。`,
  folderMissing: (folder: string, names: string[]) =>
    `フォルダー「${folder}」に${names.map((name) => `「${name}」`).join("")}がありません。その入力欄は今の内容のままです。「保存」を押すと、このフォルダーに書き込みます。`,
  folderFailed: (reason: string) => `フォルダーを開けませんでした: ${reason}`,
  loadExample: "例に戻す",
  newFiles: "新規",
  confirmExample:
    "3 つの入力欄を例の内容に置き換えますか？ 入力欄で元に戻す（Ctrl+Z）と、今の内容に戻せます。",
  confirmNew:
    "3 つの入力欄を空にして、最初から始めますか？ 入力欄で元に戻す（Ctrl+Z）と、今の内容に戻せます。",
  workRestored:
    "前回の内容を復元しました。「例に戻す」で例から、「新規」で空のファイルから始められます。",
  changedInAnotherTab:
    "このページは別のタブでも開かれていて、そちらの内容が保存されました。どちらを残すか選ぶまで、このタブで入力した内容は保存されません:",
  keepThisTab: "このタブの内容を残す",
  loadOtherTab: "別のタブの内容を読み込む",
  storageUnavailable:
    "ブラウザーがこのページに内容の保存を許していません（保存領域が使えないか、いっぱいです）。ページを閉じる前に、ファイルを保存してください。",
  filesNotKept: (names: string[]) =>
    `ブラウザーの保存領域に ${names.join("、")} を保存する空きがありません。ほかのファイル、シード、改行コードは保存しましたが、${names.join("、")} は保存していません。ページを閉じる前に、ファイルを保存してください。`,
  restoredButNotKept: (names: string[]) =>
    `前回の内容を復元しました。ただし、${names.join("、")} の最後の変更は、保存領域に空きがなかったため保存されていません。前に保存した内容（なければ空）になっています。`,
  saveOutputOf: (n: number) => `${fileNames.output} を保存（${n} 回目）`,
  saveAllOutputs: "10 回分すべて保存",
  saveThisOne: "これを保存する",
  showingLastGood: "ファイルに誤りがあります。表示しているのは、誤りのなかった最後の文章です。",
  nothingComposedYet: "まだ文章ができていないため、保存しませんでした。",
  outputNotSavedFault: `保存しませんでした。ファイルに誤りがあり（「メッセージ」を見てください）、完全な「${fileNames.output}」を作れません。直してから、もう一度保存してください。`,
  downloaded: (name: string) =>
    isOutputName(name)
      ? `「${name}」をブラウザーのダウンロード フォルダーに保存しました（同じ名前のファイルがすでにあると、新しいほうは「${name.replace(/\.txt$/, "")} (1).txt」という名前になります）。`
      : `「${name}」をブラウザーのダウンロード フォルダーに保存しました。sakubun.exe はこのファイルを、ほかの 2 つのファイルと同じフォルダーで探すので、そこへ移してください（ダウンロード フォルダーに同じ名前のファイルがあると、新しいほうは「${name.replace(/\.txt$/, "")} (1).txt」という名前になります）。`,
  savedInFolder: (name: string, folder: string) =>
    `「${name}」をフォルダー「${folder}」に保存しました。`,
  saveFailed: (name: string, reason: string) => `「${name}」を保存できませんでした: ${reason}`,
  counts: (counts: Counts) =>
    `${counts.characters.toLocaleString("ja")} 字（ほかにスペース ${counts.spaces.toLocaleString("ja")}、改行 ${counts.lineBreaks.toLocaleString("ja")}）・原稿用紙 ${counts.pages.toLocaleString("ja")} 枚（20 字 × 20 行で ${counts.lines.toLocaleString("ja")} 行）`,
  counting: "数えています…",
  readingView: "文章の表示",
  vertical: "縦書き",
  rawNotation: "ルビの記法をそのまま表示",
  copyForPosting: "投稿用にコピー",
  copied: (ending: string) =>
    `改行を ${ending} にして、ルビの記法はそのままで文章をコピーしました。`,
  copyFailed: (reason: string) => `ブラウザーがコピーを許しませんでした: ${reason}`,
  print: "印刷…",
  printOptions: "印刷・PDF に保存",
  paper: "用紙",
  paperA6: "文庫（A6）",
  writing: "書き方",
  writingVertical: "縦書き",
  writingHorizontal: "横書き",
  charactersPerLine: "1 行の字数",
  linesPerPage: "1 ページの行数",
  printNow: "印刷する",
};

/** Japanese for a browser whose first language is Japanese, English otherwise. */
export function pickLanguage(browserLanguage: string): Language {
  return /^ja\b/i.test(browserLanguage) ? "ja" : "en";
}

export function uiText(language: Language): UiText {
  return language === "ja" ? japanese : english;
}
