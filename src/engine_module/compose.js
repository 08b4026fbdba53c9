// The engine's JavaScript interface, appended to the module Emscripten generates (which
// exports its factory as the default): compose() as sakubun-engine.d.ts describes it.

let engine;  // the instantiated module, made on the first call

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Cuts the diagnostics into one fault per heading, each with the excerpt lines under it.
// `severities` gives the words that stand for error, warning and note in their language.
function faultsOf(diagnostics, severities) {
  const bySeverityWord =
      new Map(Object.entries(severities).map(([severity, word]) => [word, severity]));
  const headingPattern = new RegExp(
      '^(?:(文字列\\.txt|構文\\.txt|構文２\\.txt|出力\\.txt)(?::(\\d+))?(?::(\\d+))?|sakubun): ' +
      `(${[...bySeverityWord.keys()].map(escaped).join('|')}): (.*)$`);
  const faults = [];
  for (const line of diagnostics.split(/(?<=\n)/)) {
    const heading = headingPattern.exec(line.replace(/\n$/, ''));
    if (heading) {
      faults.push({
        severity: bySeverityWord.get(heading[4]),
        file: heading[1] ?? '',
        line: heading[2] ? Number(heading[2]) : 0,
        column: heading[3] ? Number(heading[3]) : 0,
        message: heading[5],
        text: line,
      });
    } else if (faults.length > 0) {
      faults[faults.length - 1].text += line;
    }
  }
  return faults;
}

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
/// starts has the engine ready by the time the page asks for its first text.
export function load() {
  engine ??= createSakubunEngine();
  return engine.then(() => undefined);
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
  const parsed =
      callEngine(module, module._sakubun_compose, files, seedBytes, seedIsEntropy, language);
  const result = {
    ok: parsed.ok,
    lines: parsed.lines,
    diagnostics: parsed.diagnostics,
    faults: faultsOf(parsed.diagnostics, parsed.severities),
    severityWords: parsed.severities,
    trace: parsed.trace,
  };
  if (analyse !== undefined) {
    // The same seed: the first composition counted is the one just made.
    result.analysis = parsed.ok
        ? callEngine(module, module._sakubun_analyse, files, seedBytes, seedIsEntropy, language,
                     compositions)
        : null;
  }
  return result;
}
