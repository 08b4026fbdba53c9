// sakubun-engine.mjs: the composition engine as one ES module (the WebAssembly inside).
// Runs under Node 20 with no flags and in a module Web Worker, also one started from a Blob
// URL. The first load() or compose() instantiates the engine; later calls reuse it.

export type Language = 'en'|'ja';

export interface ComposeInput {
  /** The bytes of 文字列.txt, checked by the same UTF-8 rules as the console program. */
  words: Uint8Array;
  /** The bytes of 構文.txt. */
  phrases: Uint8Array;
  /** The bytes of 構文２.txt. */
  frame: Uint8Array;
  /**
   * The same seed and the same inputs give the same text every time. The seed's UTF-8 bytes
   * are hashed with 64-bit FNV-1a; splitmix64 fills the 256-bit state of a xoshiro256**
   * generator from the hash, and each draw takes its 64 bits. Without a seed the hash is
   * replaced by 8 bytes from crypto.getRandomValues.
   */
  seed?: string;
  /** The language of the diagnostics: "en" (the default) or "ja". */
  language?: Language;
  /**
   * Also compose `compositions` times (1 to 100000) from the same files and count what each
   * definition line did (ComposeResult.analysis). Composition i draws from the seed's number
   * plus i, so the first one counted is the text returned, and the same seed gives the same
   * counts.
   */
  analyse?: {
    compositions: number,
    /**
     * Told, during the call, how many compositions are done, after each one. It runs inside
     * the engine's work: a worker can post it on, but the thread that called compose() sees
     * nothing until the analysis is over.
     */
    progress?: (done: number) => void,
  };
}

/** One alternative of a definition line across the compositions counted. */
export interface AlternativeUse {
  /** Where it stands in its line: UTF-16 code units from the line's start, end exclusive. */
  from: number;
  to: number;
  /** How many times it was drawn. A word key's draw is counted only where it could match. */
  drawn: number;
  /** How many of those draws ended in the text (its key then matched). */
  used: number;
}

/** One line of 文字列.txt or 構文.txt. */
export interface DefinitionUse {
  file: '文字列.txt'|'構文.txt';
  /** 1-based. */
  line: number;
  key: string;
  /** In how many of the compositions its key matched. */
  compositions: number;
  /** How many matches, all compositions together. */
  matches: number;
  /** The later line that defines the same key and replaces this one's alternatives, or null. */
  replacedBy: number|null;
  alternatives: AlternativeUse[];
}

/**
 * How many different texts these files can make: the product, over the phrase keys that
 * matched the frame, of the ways each can be filled (for each alternative, the product of the
 * alternatives of the word keys that match in it). Two draws that happen to give the same
 * text count twice.
 */
export interface Variety {
  /**
   * The count in decimal digits ("69"), exact however many; past a thousand digits only its
   * order of magnitude, as "10^N" (the count is at least 10^N and less than 10^(N+1)). A
   * string: as a JSON number it would pass what a double holds.
   */
  texts: string;
  /** false when `texts` is an order of magnitude. */
  exact: boolean;
  /** The phrase keys that multiply the count most, largest first (at most 5), `texts` as above. */
  largest: {line: number, key: string, texts: string}[];
}

export interface Analysis {
  /** How many compositions were counted: fewer than asked when `fault` stopped them. */
  compositions: number;
  /** A fault that some draws bring about and the text returned does not, or null. */
  fault: string|null;
  /** Every line of 文字列.txt, then of 構文.txt, in order. */
  definitions: DefinitionUse[];
  /** Likely slips in the files, as notes: the composition runs as before. */
  notes: Fault[];
  variety: Variety;
}

/** The names of the program's files, as the program itself names them. */
export interface FileNames {
  readonly words: string;
  readonly phrases: string;
  readonly frame: string;
  readonly output: string;
}

export declare const fileNames: FileNames;

/** A line of a file and a character on it. */
export interface SourcePlace {
  /** One of fileNames. */
  file: string;
  /** 1-based. */
  line: number;
  /** 1-based, in characters (code points). */
  column: number;
}

/** One diagnostic: a fault, a warning, or a note about the one before it. */
export interface Fault {
  severity: 'error'|'warning'|'note';
  /** One of fileNames; "" when tied to no file. */
  file: string;
  /** 1-based; 0 when none. */
  line: number;
  /** 1-based, in characters (code points); 0 when none. */
  column: number;
  /** The words after "error: " (or "warning: ", "note: "), in the diagnostics' language. */
  message: string;
  /** The text the console shows under the heading, or null when it shows none. */
  excerpt: string|null;
  /** 0-based index in characters (code points) into `excerpt` of the character at fault. */
  caret: number;
  /**
   * Where the key at fault is defined, for a fault met while matching it against a line or a
   * phrase (the engine's limits); null otherwise. The message names the place as well.
   */
  related: SourcePlace|null;
  /** This diagnostic as the console program prints it: heading, excerpt and caret line. */
  text: string;
}

/** A word key that changed a phrase, and the word it drew. */
export interface WordTrace {
  /** The word key as written. */
  key: string;
  /** 1-based line in 文字列.txt whose words were used. */
  line: number;
  /** 0-based index of the word drawn. */
  choice: number;
  /** The word as written. */
  word: string;
  /** How many places it filled in this phrase. */
  places: number;
}

/** A phrase key and the phrase it drew. */
export interface PhraseTrace {
  key: string;
  /** 1-based line in 構文.txt. */
  line: number;
  /** 0-based index of the phrase drawn. */
  choice: number;
  /** The phrase as written. */
  phrase: string;
  /** The phrase after its words were filled in: what stands for the key in the frame. */
  expansion: string;
  /** Only the word keys that changed it, in table order. */
  words: WordTrace[];
}

// Offsets `start`/`end` below are in UTF-16 code units into `lines[i]` (what JavaScript
// strings and CodeMirror use), end exclusive.

/** Where one word's text stands in a line; `word` indexes phrases[p].words. */
export interface WordSpan {
  word: number;
  start: number;
  end: number;
}

/**
 * Where one match of a phrase key put its expansion in a line; `phrase` indexes
 * trace.phrases. What a later key rewrote belongs to that key, so one match's text may
 * show as several spans. Text a group reference copied belongs to the phrase, in no word.
 */
export interface PhraseSpan {
  phrase: number;
  start: number;
  end: number;
  words: WordSpan[];
}

/** The spans of one line, sorted and not overlapping; the frame's own text has none. */
export interface LineTrace {
  spans: PhraseSpan[];
}

export interface Trace {
  /** One per phrase key, in table order (those drawn before a fault, after one). */
  phrases: PhraseTrace[];
  /** One per element of `lines`. */
  lines: LineTrace[];
}

export interface ComposeResult {
  ok: boolean;
  /**
   * Each rewritten frame line as 出力.txt holds it with LF endings, each with its LF (the last
   * without one when the frame's last line has none); after a fault the lines finished
   * before it.
   */
  lines: string[];
  /** Exactly what the console program prints on standard error: the faults' texts in turn. */
  diagnostics: string;
  /** The same diagnostics as values, in order: a fault followed by its notes, or warnings. */
  faults: Fault[];
  /** The words the diagnostics use for each severity, in their language (the catalog's). */
  severityWords: Record<Fault['severity'], string>;
  /** For what was composed (phrases even when a frame line then failed). */
  trace: Trace;
  /** With ComposeInput.analyse: what the grammar does across the compositions; null when the
   *  files have a fault. */
  analysis?: Analysis|null;
}

/** Loads the engine (its WebAssembly) now; compose() does it on its first call otherwise. */
export function load(options?: LoadOptions): Promise<void>;

export interface LoadOptions {
  /**
   * The engine's WebAssembly, compiled, to use instead of the one inside this module (which
   * a page may leave out, carrying it compressed). Only the first load() takes it; the
   * engine made anew after a call that stopped it uses it too.
   */
  wasm?: WebAssembly.Module|Promise<WebAssembly.Module>;
}

export function compose(input: ComposeInput): Promise<ComposeResult>;

/**
 * A composition's text and where each piece came from, as the engine writes them
 * (packed_lines.h): the text once, where its lines end, and the spans of every line in one
 * array of integers. Every offset is in UTF-16 code units. A caller that hands a composition
 * on (a worker to its page) transfers these four arrays as they are.
 */
export interface PackedComposition {
  /** Every line's text with its LF, one after the other, as UTF-16 code units. */
  units: Uint16Array;
  /** Where each line ends in `units` (one per element of ComposeResult.lines). */
  lineEnds: Int32Array;
  /**
   * Per traced line, its phrase spans in order (PhraseSpan), each as phrase, start, end and
   * its number of words, then each of its words (WordSpan) as word, start, end; start and
   * end from the line's start.
   */
  spans: Int32Array;
  /**
   * Where each traced line's spans begin in `spans`, and one more for the end of the last:
   * after a fault, the lines finished before it may outnumber the lines traced.
   */
  spanStarts: Int32Array;
}

/** A composition as composePacked() gives it: its lines and their spans packed. */
export interface PackedComposeResult extends Omit<ComposeResult, 'lines'|'trace'> {
  trace: Omit<Trace, 'lines'>;
  packed: PackedComposition;
}

/** compose(), the text and its spans left packed as the engine wrote them. */
export function composePacked(input: ComposeInput): Promise<PackedComposeResult>;
