// An editor's text crosses to the engine's worker whole once, then as its changes: the worker
// must end up encoding exactly the editor's text, whatever the edits and whichever worker.
import assert from "node:assert/strict";
import { test } from "node:test";
import { ChangeSet, Text } from "@codemirror/state";
import {
  applyChanges,
  type EditedText,
  InputEncoder,
  InputSender,
  type PageInput,
  type SentContent,
} from "../src/protocol/page-input";
import { textChanges } from "../src/editor/text-changes";

const lines = (text: string) => Text.of(text.split("\n"));

test("an editor's change set, applied to the text as a string, gives the editor's new text", () => {
  const before = "〈題〉\n𠮷野家の庭に、【花】が咲いた。\n三行目\n";
  const rows: [string, { from: number; to?: number; insert?: string }[]][] = [
    ["a character typed", [{ from: 4, insert: "x" }]],
    [
      "a line break typed and one deleted",
      [
        { from: 3, insert: "\n" },
        { from: 24, to: 25 },
      ],
    ],
    ["a surrogate pair replaced", [{ from: 4, to: 6, insert: "吉" }]],
    [
      "several places at once, out of order",
      [
        { from: 20, to: 23, insert: "四行目\n五" },
        { from: 0, to: 1 },
        { from: 10, insert: "《はな》" },
      ],
    ],
    ["everything replaced", [{ from: 0, to: before.length, insert: "新しい\n枠" }]],
  ];
  for (const [name, specs] of rows) {
    const changes = ChangeSet.of(specs, before.length);
    assert.equal(
      applyChanges(before, textChanges(changes)),
      changes.apply(lines(before)).toString(),
      name,
    );
  }
  assert.throws(
    () => applyChanges("abc", [{ from: 2, to: 5, insert: "" }]),
    RangeError,
    "a change past the text's end",
  );
});

/**
 * An editor's text over a series of edits, as FileEditor gives it; `forgotten` versions are
 * those whose changes it no longer knows.
 */
function editedTexts(
  edits: { from: number; to?: number; insert?: string }[],
  forgotten: number[] = [],
): EditedText[] {
  const versions = [""];
  const made: ReturnType<typeof textChanges>[] = [];
  for (const edit of edits) {
    const changes = ChangeSet.of([edit], versions.at(-1)!.length);
    made.push(textChanges(changes));
    versions.push(changes.apply(lines(versions.at(-1)!)).toString());
  }
  return versions.map((text, version) => ({
    source: 7,
    version,
    text: () => text,
    changesSince: (base) => {
      if (base > version || forgotten.some((lost) => lost > base && lost <= version)) return null;
      return made.slice(base, version).flat();
    },
  }));
}

const input = (frame: PageInput["frame"]): PageInput => ({
  words: { text: "" },
  phrases: new Uint8Array([0x61]),
  frame,
  language: "en",
});
const kind = (content: SentContent) =>
  content instanceof Uint8Array
    ? "bytes"
    : "changes" in content
      ? `${content.changes.length} changes`
      : "whole";
const decoded = (bytes: Uint8Array | string) =>
  typeof bytes === "string" ? bytes : new TextDecoder().decode(bytes);

test("a worker is sent an editor's text whole once, then only what changed, and encodes the editor's text", () => {
  const texts = editedTexts(
    [
      { from: 0, insert: "〈題〉\n本文" },
      { from: 2, insert: "x" },
      { from: 0, to: 1 },
      { from: 3, insert: "𠮷\n" },
      { from: 1, to: 5, insert: "" },
    ],
    [4],
  );
  const sender = new InputSender();
  const encoder = new InputEncoder();
  const rows: [number, string][] = [
    [1, "whole"], // the first the worker hears of it
    [1, "0 changes"], // Compose again, or the second of Compose 10
    [3, "2 changes"],
    [5, "whole"], // version 4's changes are forgotten
    [5, "0 changes"],
  ];
  for (const [version, expected] of rows) {
    const sent = sender.sent(input(texts[version]));
    assert.equal(kind(sent.frame), expected, `version ${version}`);
    assert.equal(kind(sent.phrases), "bytes");
    const encoded = encoder.encoded(structuredClone(sent));
    assert.equal(
      decoded(encoded.frame),
      texts[version].text(),
      `version ${version} as the worker encodes it`,
    );
  }
  // A text that is no editor's (the example, or a file opened before its editor is built)
  // comes whole, and the next version of the editor's after it whole too.
  assert.equal(kind(sender.sent(input({ text: "例" })).frame), "whole");
  assert.equal(kind(sender.sent(input(texts[5])).frame), "whole");
  // A fresh worker holds nothing: it is sent the text whole.
  const fresh = new InputSender().sent(input(texts[3]));
  assert.equal(kind(fresh.frame), "whole");
  // Changes to a version the worker does not hold are refused, never applied to another text.
  const stale = new InputEncoder();
  stale.encoded(fresh);
  assert.throws(
    () => stale.encoded({ ...fresh, frame: { source: 7, version: 5, base: 4, changes: [] } }),
    /no version 4/,
  );
});
