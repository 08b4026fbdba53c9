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

/// Loads the engine now rather than on the first compose(): a worker that calls it as it
/// starts has the engine ready by the time the page asks for its first text. `wasm`, a
/// WebAssembly.Module or a promise of one, replaces the WebAssembly inside this file: a page
/// that carries it compressed compiles it as it unpacks it.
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

// Calls the engine's entry point `entry` over the files and the seed (with `more` after
// them) and gives back the JSON it wrote, parsed.
function callEngine(module, entry, files, seedBytes, seedIsEntropy, language, ...more) {
  const pointers = [...files, seedBytes].map((bytes) => copyIn(module, bytes));
  try {
    const result = entry(
        pointers[0], files[0].length, pointers[1], files[1].length, pointers[2], files[2].length,
        pointers[3], seedBytes.length, seedIsEntropy, language === 'ja' ? 1 : 0, ...more);
    // The memory may have grown during the call: read it through the current view.
    const json = new TextDecoder().decode(
        module.HEAPU8.subarray(result, result + module._sakubun_result_size()));
    for (const pointer of pointers) module._free(pointer);
    module._sakubun_release_result();
    return JSON.parse(json);
  } catch (error) {
    // A module that stopped (out of memory beyond what it can report) is made anew next time.
    engine = undefined;
    throw error;
  }
}

export async function compose({words, phrases, frame, seed, language = 'en', analyse} = {}) {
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
      callEngine(module, module._sakubun_compose, files, seedBytes, seedIsEntropy, language);
  if (analyse !== undefined) {
    // The same seed: the first composition counted is the one just made.
    result.analysis = result.ok
        ? callEngine(module, module._sakubun_analyse, files, seedBytes, seedIsEntropy, language,
                     compositions)
        : null;
  }
  return result;
}
