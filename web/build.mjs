// Bundles the page into one self-contained HTML file: the worker that runs the engine, the
// engine's WebAssembly, the page's script and its styles, all inlined, so that the file works
// opened from disk with no network. The worker's source and the engine's WebAssembly stand in
// elements of their own that the browser keeps as text and never runs: the page's thread
// parses only the page's scripts. The WebAssembly is taken out of the engine's module and
// carried gzipped (as base64), which makes the file half as long; the worker unpacks and
// compiles it (src/worker/carried-wasm.ts). A small script between them starts the worker while the
// browser parses the rest (src/start/engine-start.ts), and one after the WebAssembly gives it to the
// worker (src/start/engine-give-wasm.ts).
//
//   node build.mjs ENGINE_DIR OUT_DIR [--readable]
//
// ENGINE_DIR holds sakubun-engine.mjs and sakubun-engine.d.ts; OUT_DIR receives sakubun.html,
// with a copy of both engine files beside it. --readable leaves the code unminified, so that a
// profile names the page's functions.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import * as esbuild from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const readable = process.argv.includes("--readable");
const [engineDir, outDir] = process.argv
  .slice(2)
  .filter((arg) => arg !== "--readable")
  .map((path) => resolve(path));
if (!engineDir || !outDir) {
  console.error("usage: node build.mjs ENGINE_DIR OUT_DIR [--readable]");
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
for (const name of ["sakubun-engine.mjs", "sakubun-engine.d.ts"]) {
  copyFileSync(join(engineDir, name), join(outDir, name));
}

const common = {
  bundle: true,
  minify: !readable,
  write: false,
  platform: "browser",
  target: ["chrome109", "firefox115", "safari16"],
  logLevel: "warning",
  legalComments: "none",
};

// The engine runs under node as well as in a worker; its node-only branches import node's
// modules, which a browser never reaches.
const nodeBuiltins = ["fs", "path", "url", "crypto", "module", "worker_threads", "node:*"];

// The engine's module holds its WebAssembly as one data URL, which the worker never reads: it
// is given the WebAssembly compiled. The worker bundles the module without it.
const enginePath = join(outDir, "sakubun-engine.mjs");
const wasmUrl = /"data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/g;
const engineSource = readFileSync(enginePath, "utf8");
const wasmUrls = [...engineSource.matchAll(wasmUrl)];
if (wasmUrls.length !== 1)
  throw new Error(`the engine's module holds ${wasmUrls.length} WebAssembly data URLs, not one`);
const wasm = Buffer.from(wasmUrls[0][1], "base64");
if (wasm.readUInt32BE(0) !== 0x0061736d)
  throw new Error("the engine's data URL holds no WebAssembly");
const engineWithoutWasm = {
  name: "engine-without-wasm",
  setup(build) {
    build.onResolve({ filter: /^sakubun-engine$/ }, () => ({
      path: enginePath,
      namespace: "engine-without-wasm",
    }));
    build.onLoad({ filter: /.*/, namespace: "engine-without-wasm" }, () => ({
      contents: engineSource.replace(wasmUrl, '"data:application/octet-stream;base64,"'),
      loader: "js",
      resolveDir: outDir,
    }));
  },
};

const worker = await esbuild.build({
  ...common,
  entryPoints: [join(here, "src/worker/engine-worker.ts")],
  format: "iife",
  plugins: [engineWithoutWasm],
  external: nodeBuiltins,
  // A classic worker has no import.meta; the engine, its wasm inside it, only names its own URL.
  define: { "import.meta.url": "self.location.href" },
});

// The page's own scripts take only the files' names from the engine module, read from the
// module here: bundling the module itself into the page would carry its wasm a second time.
const { fileNames } = await import(pathToFileURL(join(outDir, "sakubun-engine.mjs")).href);
const engineNames = {
  name: "engine-file-names",
  setup(build) {
    build.onResolve({ filter: /^sakubun-engine$/ }, (args) => ({
      path: args.path,
      namespace: "engine-names",
    }));
    build.onLoad({ filter: /.*/, namespace: "engine-names" }, () => ({
      contents: `export const fileNames = Object.freeze(${JSON.stringify(fileNames)});`,
      loader: "js",
    }));
  },
};

// Starts the worker ahead of the WebAssembly and the page's script (src/start/engine-start.ts), and
// gives it the WebAssembly right after that (src/start/engine-give-wasm.ts).
const [start, giveWasm] = await Promise.all(
  ["src/start/engine-start.ts", "src/start/engine-give-wasm.ts"].map((entry) =>
    esbuild.build({
      ...common,
      entryPoints: [join(here, entry)],
      format: "iife",
      plugins: [engineNames],
    }),
  ),
);

const page = await esbuild.build({
  ...common,
  entryPoints: [join(here, "src/page/main.ts")],
  format: "esm",
  loader: { ".txt": "text" },
  plugins: [engineNames],
});

const styles = await esbuild.build({
  ...common,
  entryPoints: [join(here, "src/page/styles.css")],
});

const script = page.outputFiles[0].text;
const startScript = start.outputFiles[0].text;
const giveWasmScript = giveWasm.outputFiles[0].text;
const workerScript = worker.outputFiles[0].text;
const css = styles.outputFiles[0].text;
// An inline script ends at the first "</script"; esbuild escapes it in strings, and this
// check keeps it that way.
if (
  [script, startScript, giveWasmScript, workerScript].some((each) => /<\/script/i.test(each)) ||
  /<\/style/i.test(css)
) {
  throw new Error("the bundle holds a closing tag that would end its inline element");
}

const html = `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>sakubun</title>
<style>${css}</style>
</head>
<body>
<script type="text/x-engine-worker" id="engine-worker">${workerScript}</script>
<script>${startScript}</script>
<script type="text/x-engine-wasm" id="engine-wasm">${gzipSync(wasm, { level: 9 }).toString("base64")}</script>
<script>${giveWasmScript}</script>
<script type="module">${script}</script>
</body>
</html>
`;
const htmlPath = join(outDir, "sakubun.html");
writeFileSync(htmlPath, html);
console.log(htmlPath);
