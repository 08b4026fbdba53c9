// Bytes in and out of the page. The engine always gets a file's own bytes, so that a file in
// another encoding gets the program's note; the editor shows it decoded as well as it can.
import { yieldToPage } from "../common/yield-to-page";

export interface DecodedFile {
  text: string;
  encoding: string | null; // null when the bytes are UTF-8, else the encoding they were shown as
}

function tryDecode(label: string, bytes: Uint8Array): string | null {
  try {
    // ignoreBOM keeps a byte-order mark in the text: it is part of the file's first key.
    return new TextDecoder(label, { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** Bytes of UTF-8 decoded in one go; a file of a megabyte takes longer than a frame. */
const decodeSlice = 256 * 1024;

/**
 * The bytes as UTF-8, a slice at a time with the page's thread given back between slices;
 * null when they are not UTF-8.
 */
async function decodeUtf8InSlices(bytes: Uint8Array): Promise<string | null> {
  const decoder = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
  const parts: string[] = [];
  try {
    for (let at = 0; at < bytes.length; at += decodeSlice) {
      if (at > 0) await yieldToPage();
      parts.push(decoder.decode(bytes.subarray(at, at + decodeSlice), { stream: true }));
    }
    parts.push(decoder.decode());
  } catch {
    return null;
  }
  return parts.join("");
}

/**
 * The text to show for a file's bytes: UTF-8 when it is, else the encodings that editors on
 * Japanese Windows write, else UTF-8 with replacement characters.
 */
export async function decodeForDisplay(bytes: Uint8Array): Promise<DecodedFile> {
  const utf8 = await decodeUtf8InSlices(bytes);
  if (utf8 !== null) return { text: utf8, encoding: null };
  const candidates: [string, string][] = [];
  if (bytes[0] === 0xff && bytes[1] === 0xfe) candidates.push(["utf-16le", "UTF-16LE"]);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) candidates.push(["utf-16be", "UTF-16BE"]);
  candidates.push(["shift_jis", "Shift_JIS"], ["euc-jp", "EUC-JP"]);
  for (const [label, name] of candidates) {
    const text = tryDecode(label, bytes);
    if (text !== null) return { text: text.replace(/^\uFEFF/, ""), encoding: name };
  }
  return { text: new TextDecoder("utf-8").decode(bytes), encoding: "UTF-8 (with faults)" };
}

export function encodeUtf8(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

export function download(name: string, content: Uint8Array | string): void {
  const blob = new Blob([content as BlobPart], { type: "text/plain;charset=utf-8" });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
