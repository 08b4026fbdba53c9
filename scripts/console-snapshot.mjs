// Runs a built console program over every input of the engine module's console cases and a
// few more faults (missing files, an output that is an input, a full-width colon, keys at the
// engine's limits), under each locale given, and prints everything it gave: exit status,
// standard output, standard error and "出力.txt". Two programs that print the same snapshot
// behave the same on those inputs, so a change that must keep every byte is checked with
//
//   node scripts/console-snapshot.mjs OLD_PROGRAM > old.txt
//   node scripts/console-snapshot.mjs build/sakubun > new.txt
//   diff old.txt new.txt
import { spawnSync } from "node:child_process";
import { existsSync, linkSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { consoleCases } from "../tests/engine_module/console_cases.mjs";

const [program, ...locales] = process.argv.slice(2);
if (!program) {
  console.error("usage: node scripts/console-snapshot.mjs PROGRAM [LOCALE...]");
  process.exit(2);
}
const runLocales = locales.length > 0 ? locales : ["C.UTF-8", "ja_JP.UTF-8"];
const utf8 = (text) => new TextEncoder().encode(text);
const manyA = "a".repeat(200);

// Faults the engine module cannot meet (its files always exist) and a few more of the console
// tables' faults. A missing file is `null`; `link` makes 出力.txt a hard link to that input.
const moreCases = [
  { name: "frame missing", words: "W:w\n", phrases: "P:W\n", frame: null },
  { name: "every file missing", words: null, phrases: null, frame: null },
  { name: "output is the frame under another name", words: "W:w\n", phrases: "P:W\n",
    frame: "P\n", link: "構文２.txt" },
  { name: "full-width colon and comma", words: "【花】：桜、向日葵\n", phrases: "P:W\n", frame: "P\n" },
  { name: "two colons and a full-width one", words: "a:b：c:d\n", phrases: "P:W\n", frame: "P\n" },
  { name: "bad flag in a phrase key", words: "W:w\n", phrases: "P:W\n【(?-)】:y\n", frame: "P\n" },
  { name: "reference to a group the key lacks", words: "W:w\n", phrases: "P:c\\2\n", frame: "P\n" },
  { name: "runaway phrase key over a long frame line", words: "",
    phrases: "P:p\n(a|aa)*c:z\n", frame: `P\n${manyA}!c\n` },
  { name: "runaway word key over a wide phrase", words: "(a|aa)*c:z\n",
    phrases: `〈文〉:【${manyA}!c】\n`, frame: "〈文〉\n" },
  { name: "caret under wide and combining characters", words: "W:w\n",
    phrases: "〈e\u0301花〉**:x\n", frame: "P\n" },
  { name: "a tab before the caret", words: "W:w\n", phrases: "\t*:x\n", frame: "P\n" },
];

const asBytes = (value) => (value === null || value === undefined ? value :
  typeof value === "string" ? utf8(value) : value);

function runCase({ words, phrases, frame, link }, locale) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "sakubun-snapshot-"));
  try {
    const inputs = { "文字列.txt": words, "構文.txt": phrases, "構文２.txt": frame };
    for (const [name, bytes] of Object.entries(inputs)) {
      if (bytes !== null && bytes !== undefined) writeFileSync(path.join(folder, name), asBytes(bytes));
    }
    if (link) linkSync(path.join(folder, link), path.join(folder, "出力.txt"));
    const run = spawnSync(path.resolve(program), [], {
      cwd: folder, maxBuffer: 1 << 30, env: { ...process.env, LC_ALL: locale },
    });
    if (run.error) throw run.error;
    const outputPath = path.join(folder, "出力.txt");
    const output = existsSync(outputPath) ? readFileSync(outputPath) : null;
    // The folder's own name changes from run to run; a diagnostic with a full path shows it.
    const withoutFolder = (bytes) => bytes.toString("utf8").replaceAll(folder, "FOLDER");
    return [
      `status ${run.status}`,
      `stdout ${JSON.stringify(withoutFolder(run.stdout))}`,
      `stderr ${JSON.stringify(withoutFolder(run.stderr))}`,
      `出力.txt ${output === null ? "none" : JSON.stringify(output.toString("latin1"))}`,
    ].join("\n");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

for (const locale of runLocales) {
  for (const c of [...consoleCases, ...moreCases]) {
    process.stdout.write(`== ${c.name} (${locale})\n${runCase(c, locale)}\n`);
  }
}
