// The three files a composition reads, by their part in it. The engine's `fileNames` gives each
// its name on disk; nothing in the page spells those names again. This module takes nothing
// from the engine but types, so that modules tested under node can use it.
import type { FileNames } from "sakubun-engine";

/** The input files' parts, in the order the page shows and keeps them. */
export const inputFiles = ["words", "phrases", "frame"] as const;

/** One input file's part: "words", "phrases" or "frame". */
export type InputFile = (typeof inputFiles)[number];

/** One input file's name (fileNames.words, .phrases or .frame). */
export type InputName = FileNames[InputFile];
