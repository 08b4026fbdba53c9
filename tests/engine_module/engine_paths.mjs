// Where the Node tests find the engine module and the console program: given by
// scripts/test-web-engine.sh, or the folders that scripts build by default.
import { fileURLToPath, pathToFileURL } from "node:url";
import path from "node:path";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export const engineFolder = process.env.SAKUBUN_WEB_ENGINE_DIR ?? path.join(repo, "build-web/engine");
export const engineUrl = pathToFileURL(path.join(engineFolder, "sakubun-engine.mjs")).href;
export const consoleProgram = process.env.SAKUBUN_PROGRAM ?? path.join(repo, "build/sakubun");
export const exampleFolder = path.join(repo, "examples/flowers");
