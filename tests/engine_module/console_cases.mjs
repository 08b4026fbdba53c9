// Inputs whose text is fixed (one alternative per key) covering what the console program's
// end-to-end tests check of the composition itself: line endings, faults in every file and
// at every stage, the encoding notes, the byte-order-mark warnings, the limits on growth and
// on matching. The engine module must give the same lines and the same diagnostics.
const utf8 = (text) => new TextEncoder().encode(text);
const bytes = (...values) => new Uint8Array(values);

function utf16WithMark(text, littleEndian) {
  const units = [0xfeff, ...Array.from(text, (c) => c.charCodeAt(0))];
  const out = new Uint8Array(units.length * 2);
  units.forEach((unit, i) => {
    const [first, second] = littleEndian ? [unit & 0xff, unit >> 8] : [unit >> 8, unit & 0xff];
    out[2 * i] = first;
    out[2 * i + 1] = second;
  });
  return out;
}

const manyX = "x".repeat(30);
const aMebibyte = "x".repeat(1 << 20);

function concat(...parts) {
  const arrays = parts.map((part) => (typeof part === "string" ? utf8(part) : part));
  const out = new Uint8Array(arrays.reduce((size, a) => size + a.length, 0));
  let at = 0;
  for (const a of arrays) {
    out.set(a, at);
    at += a.length;
  }
  return out;
}

// Each case: name, and the three files as strings (UTF-8) or bytes.
export const consoleCases = [
  { name: "two phrases in a line and a last line without LF", words: "【色】:赤\n",
    phrases: "〈文〉:【色】い花が咲いた\n", frame: "今日は〈文〉。明日も〈文〉。\n終わり" },
  { name: "cr lf everywhere", words: "W:w\r\n", phrases: "P:<W>\r\n", frame: "a P\r\nb\r\n" },
  { name: "lone cr", words: "W:w\r", phrases: "P:W\r", frame: "P\rP\r" },
  { name: "byte-order mark of the frame passes through", words: "W:w\n", phrases: "P:W\n",
    frame: "\uFEFFP\n" },
  { name: "empty frame file", words: "W:w\n", phrases: "P:W\n", frame: "" },
  { name: "empty definition files", words: "", phrases: "", frame: "P W\n" },
  { name: "empty word alternative", words: "W:\n", phrases: "P:[W]\n", frame: "P\n" },
  { name: "other line breaks stay inside", words: "W:w\n", phrases: "P:W\n",
    frame: "P\vP\fP\u2028P\u0085\n" },
  { name: "invalid UTF-8 in the phrase file, read as Shift_JIS", words: "W:w\n",
    phrases: concat("P:a\n", bytes(0xe3, 0x81), ":b\n"), frame: "P\n" },
  { name: "invalid UTF-8 is found before a malformed line", words: "bad\n", phrases: "P:W\n",
    frame: bytes(0xff) },
  { name: "word file ending with an empty line", words: "W:w\n\n", phrases: "P:W\n", frame: "P\n" },
  { name: "malformed phrase line", words: "W:w\n", phrases: "P:W\nx:y:z\n", frame: "P\n" },
  { name: "bad word key", words: "W:w\na**:x\n", phrases: "P:W\n", frame: "P\n" },
  { name: "bad word", words: "W:\\q\n", phrases: "P:W\n", frame: "P\n" },
  { name: "bad phrase key", words: "W:w\n", phrases: "P:W\na**:x\n", frame: "P\n" },
  { name: "bad phrase", words: "", phrases: "P:a\\q\n", frame: "P\n" },
  { name: "bad expansion", words: "W:\\\\\n", phrases: "P:Wq\n", frame: "P\n" },
  { name: "matching gives up on a phrase", words: "(x+x+)+y:Z\n", phrases: `P:${manyX}!y\n`,
    frame: "P\n" },
  { name: "matching gives up on the second frame line", words: "",
    phrases: "(x+x+)+y:Z\n", frame: `ok\n${manyX}!y\n` },
  { name: "words grow the phrases past the limit", words: `W:${aMebibyte}\n`,
    phrases: `P:${"W".repeat(130)}\n`, frame: "P\n" },
  { name: "phrases grow a line past the limit", words: "", phrases: `P:${aMebibyte}\n`,
    frame: `${"P".repeat(130)}\n` },
  { name: "shift_jis word file",
    words: bytes(0x81, 0x79, 0x90, 0x46, 0x81, 0x7a, 0x3a, 0x90, 0xd4, 0x2c, 0x90, 0xc2, 0x0d, 0x0a),
    phrases: "P:W\n", frame: "P\n" },
  { name: "utf-16 little-endian phrase file", words: "W:w\n",
    phrases: utf16WithMark("P:W\r\n", true), frame: "P\n" },
  { name: "utf-16 big-endian word file", words: utf16WithMark("W:w\r\n", false),
    phrases: "P:W\n", frame: "P\n" },
  { name: "euc-jp frame file, fault on its second line", words: "W:w\n", phrases: "P:W\n",
    frame: concat("P\n", bytes(0xa1, 0xd2, 0xc2, 0xea, 0xa1, 0xd3, 0x0a)) },
  { name: "word key behind a byte-order mark matched nothing", words: "\uFEFF【色】:赤\n",
    phrases: "〈文〉:【色】い花\n", frame: "〈文〉\n" },
  { name: "both definition files with a byte-order mark", words: "\uFEFFW:w\n",
    phrases: "\uFEFFP:W\n", frame: "P W\n" },
  { name: "word key behind the mark matched in one phrase of two", words: "\uFEFFW:w\n",
    phrases: "A:\uFEFFW\nB:b\n", frame: "A B\n" },
  { name: "phrase key behind the mark matched in one frame line of two", words: "",
    phrases: "\uFEFFP:p\n", frame: "\uFEFFP\nQ\n" },
].map(({ name, words, phrases, frame }) => ({
  name,
  words: typeof words === "string" ? utf8(words) : words,
  phrases: typeof phrases === "string" ? utf8(phrases) : phrases,
  frame: typeof frame === "string" ? utf8(frame) : frame,
}));
