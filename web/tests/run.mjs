// Compiles the page's tests (*.test.ts) with esbuild and runs them with node's test runner.
// They open build-web/sakubun.html, so scripts/build-web.sh runs first (scripts/test-web.sh).
//   node tests/run.mjs [BUILD_DIR [NAME...]]      NAME: only NAME.test.ts
import { spawnSync } from "node:child_process";
import { readdirSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] ?? join(here, "../../build-web"));
// Inside web/, so that the compiled tests find web/node_modules.
const outDir = join(here, "../.compiled-tests");
rmSync(outDir, { recursive: true, force: true });

const only = process.argv.slice(3);
const tests = readdirSync(here).filter(
  (name) =>
    name.endsWith(".test.ts") &&
    (only.length === 0 || only.includes(name.replace(/\.test\.ts$/, ""))),
);
await esbuild.build({
  entryPoints: tests.map((name) => join(here, name)),
  outdir: outDir,
  outExtension: { ".js": ".mjs" },
  bundle: true,
  platform: "node",
  format: "esm",
  target: "node20",
  packages: "external",
  loader: { ".txt": "text" },
  define: { BUILD_DIR: JSON.stringify(buildDir) },
  logLevel: "warning",
});

const run = spawnSync(
  process.execPath,
  [
    "--test",
    "--test-concurrency=1",
    ...tests.map((name) => join(outDir, name.replace(/\.ts$/, ".mjs"))),
  ],
  {
    stdio: "inherit",
    cwd: here,
  },
);
process.exit(run.status ?? 1);
