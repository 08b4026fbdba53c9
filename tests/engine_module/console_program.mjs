// Runs the console program on three files' contents in a fresh folder and reads back what it
// wrote: the reference the engine module must match.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { consoleProgram } from "./engine_paths.mjs";

export function runConsoleProgram({ words, phrases, frame }) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "sakubun-web-test-"));
  try {
    writeFileSync(path.join(folder, "文字列.txt"), words);
    writeFileSync(path.join(folder, "構文.txt"), phrases);
    writeFileSync(path.join(folder, "構文２.txt"), frame);
    // In English, as the engine module answers unless asked otherwise: the console program
    // takes its language from the locale settings.
    const run = spawnSync(consoleProgram, [], {
      cwd: folder, maxBuffer: 1 << 30, env: { ...process.env, LC_ALL: "C" },
    });
    if (run.error) throw run.error;
    const outputPath = path.join(folder, "出力.txt");
    return {
      status: run.status,
      stderr: run.stderr.toString("utf8"),
      output: existsSync(outputPath) ? readFileSync(outputPath).toString("utf8") : null,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
