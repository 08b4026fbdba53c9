// The engine's JavaScript interface, appended to the module Emscripten generates (which
// exports its factory as the default) after `fileNames`, which the build writes from the
// program's own constants: compose() as sakubun-engine.d.ts describes it.

// The module being instantiated, a promise: made by the first load() or compose(), and made
// anew after a call in which it stopped.
let engine;
// The engine's WebAssembly as load() was given it (a WebAssembly.Module or a promise of one),
// kept for making the module anew; undefined: the one inside this file.
let givenWasm;

function copyIn(module, bytes) {
  const pointer = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, pointer);
  return pointer;
}

function asBytes(value, name) {
  if (value instanceof Uint8Array) return value;
  throw new TypeError(`compose: ${name} must be a Uint8Array`);
}

/**
 * Loads the engine now rather than on the first compose(): a worker that calls it as it
 * starts has the engine ready by the time the page asks for its first text. `wasm`, a
 * WebAssembly.Module or a promise of one, replaces the WebAssembly inside this file: a page
 * that carries it compressed compiles it as it unpacks it.
 */
export function load({wasm} = {}) {
  if (wasm !== undefined && engine === undefined) givenWasm = wasm;
  engine ??= givenWasm === undefined ? createSakubunEngine() : instantiateGiven(givenWasm);
  return engine.then(() => undefined);
}

function instantiateGiven(wasm) {
  // Emscripten's hook takes the instance through a callback and never hears of a failure:
  // the promise returned fails by itself.
  let failed;
  const failure = new Promise((resolve, reject) => failed = reject);
  const made = createSakubunEngine({
    instantiateWasm(imports, receiveInstance) {
      Promise.resolve(wasm)
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receiveInstance(instance), failed);
      return {};
    },
  });
  return Promise.race([made, failure]);
}

// The lines' text comes as UTF-16 code units, which may begin with a byte-order mark that is
// the frame's own.
const unitsDecoder = new TextDecoder('utf-16le', {ignoreBOM: true});

// An Int32Array over `count` numbers at `address` in the module's memory, as it is now (the
// memory may have grown during the call).
function numbersAt(module, address, count) {
  return new Int32Array(module.HEAPU8.buffer, address, count);
}

// The JSON the engine wrote last, parsed.
function readJson(module, address) {
  return JSON.parse(new TextDecoder().decode(
      module.HEAPU8.subarray(address, address + module._sakubun_result_size())));
}

// The composed text and its spans as the engine leaves them beside its JSON (packed_lines.h),
// copied out of the module's memory: PackedComposition in sakubun-engine.d.ts.
function readPacked(module) {
  const [units, unitCount, ends, lineCount, numbers, numberCount, starts, startCount] =
      numbersAt(module, module._sakubun_result_lines(), 8);
  return {
    units: new Uint16Array(module.HEAPU8.slice(units, units + 2 * unitCount).buffer),
    lineEnds: numbersAt(module, ends, lineCount).slice(),
    spans: numbersAt(module, numbers, numberCount).slice(),
    spanStarts: numbersAt(module, starts, startCount).slice(),
  };
}

// A composition's result as composePacked() gives it: its JSON and its text packed.
function readPackedComposition(module, address) {
  const result = readJson(module, address);
  result.packed = readPacked(module);
  return result;
}

// A composition's result as compose() gives it: the packed text read into lines and the
// lines' spans (trace.lines).
function readComposition(module, address) {
  const {packed, ...result} = readPackedComposition(module, address);
  const {units, lineEnds, spans, spanStarts} = packed;
  const text = unitsDecoder.decode(units);
  const lines = new Array(lineEnds.length);
  for (let line = 0, start = 0; line < lineEnds.length; start = lineEnds[line++]) {
    lines[line] = text.slice(start, lineEnds[line]);
  }
  const traceLines = new Array(spanStarts.length - 1);
  for (let line = 0; line < spanStarts.length - 1; ++line) {
    const lineSpans = [];
    for (let at = spanStarts[line]; at < spanStarts[line + 1];) {
      const [phrase, start, end, wordCount] = spans.subarray(at, at + 4);
      at += 4;
      const words = new Array(wordCount);
      for (let word = 0; word < wordCount; ++word, at += 3) {
        words[word] = {word: spans[at], start: spans[at + 1], end: spans[at + 2]};
      }
      lineSpans.push({phrase, start, end, words});
    }
    traceLines[line] = {spans: lineSpans};
  }
  result.lines = lines;
  result.trace.lines = traceLines;
  return result;
}

// Calls the engine's entry point `entry` over the files and the seed (with `more` after
// them) and gives back what `read` makes of its result.
function callEngine(module, entry, read, files, seedBytes, seedIsEntropy, language, ...more) {
  const pointers = [...files, seedBytes].map((bytes) => copyIn(module, bytes));
  try {
    const address = entry(
        pointers[0], files[0].length, pointers[1], files[1].length, pointers[2], files[2].length,
        pointers[3], seedBytes.length, seedIsEntropy, language === 'ja' ? 1 : 0, ...more);
    const result = read(module, address);
    for (const pointer of pointers) module._free(pointer);
    module._sakubun_release_result();
    return result;
  } catch (error) {
    // A module that stopped (out of memory beyond what it can report) is made anew next time.
    engine = undefined;
    throw error;
  }
}

export function compose(input) {
  return composeWith(readComposition, input);
}

export function composePacked(input) {
  return composeWith(readPackedComposition, input);
}

// compose() and composePacked(), which differ only in how they read the composition.
async function composeWith(read, {words, phrases, frame, seed, language = 'en', analyse} = {}) {
  if (language !== 'en' && language !== 'ja') {
    throw new RangeError(`compose: language must be "en" or "ja", not ${JSON.stringify(language)}`);
  }
  const compositions = analyse?.compositions;
  if (analyse !== undefined &&
      !(Number.isInteger(compositions) && compositions >= 1 && compositions <= 100000)) {
    throw new RangeError(
        `compose: analyse.compositions must be a whole number from 1 to 100000, not ${compositions}`);
  }
  const files = [asBytes(words, 'words'), asBytes(phrases, 'phrases'), asBytes(frame, 'frame')];
  let seedBytes;
  let seedIsEntropy = 0;
  if (seed === undefined || seed === null) {
    seedBytes = globalThis.crypto.getRandomValues(new Uint8Array(8));
    seedIsEntropy = 1;
  } else {
    seedBytes = new TextEncoder().encode(String(seed));
  }
  await load();
  const module = await engine;
  const result =
      callEngine(module, module._sakubun_compose, read, files, seedBytes, seedIsEntropy, language);
  if (analyse !== undefined) {
    // The same seed: the first composition counted is the one just made.
    if (typeof analyse.progress === 'function') module.analysisProgress = analyse.progress;
    try {
      result.analysis = result.ok
          ? callEngine(module, module._sakubun_analyse, readJson, files, seedBytes, seedIsEntropy,
                       language, compositions)
          : null;
    } finally {
      module.analysisProgress = undefined;
    }
  }
  return result;
}
