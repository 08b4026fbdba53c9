// Builds the page and holds its settings and what was composed last; the editors hold the
// files' text, and the work store keeps both for the next visit.
import { fileNames } from "sakubun-engine";
import type { PageResult } from "../protocol/composed-text";
import { checkText } from "../common/check-text";
import { CheckView } from "../check/check-view";
import { type Batch, batchRequests, Composer, type Inputs } from "../client/composer";
import { EditorPanel } from "../editor/editor-panel";
import type { InputFile, InputName } from "../common/input-files";
import { EngineClient } from "../client/engine-client";
import { example } from "./example-files";
import { FaultList, inputNames } from "./fault-list";
import { markersFor } from "../editor/fault-markers";
import { download, encodeUtf8 } from "../storage/file-bytes";
import { NoticeBar } from "../common/notice-bar";
import { type Composition, OutputView } from "../views/output-view";
import { ReadingBar } from "../views/reading-bar";
import { pickLanguage, uiText } from "../common/ui-text";
import { folderAccessAvailable, WorkFolder } from "../storage/work-folder";
import { type Work, WorkStore } from "../storage/work-store";
import { tellStatus, toldStatus } from "../common/page-status";

const language = pickLanguage(navigator.language);
const text = uiText(language);
const check = checkText(language);
document.documentElement.lang = language;
document.title = `${text.title} — ${text.subtitle}`;

// The engine's worker, started by a script ahead of this one (engine-start), is given the
// engine's WebAssembly, text in the page (see build.mjs) that this thread never parses.
const engine = new EngineClient(
  globalThis.startedEngine!,
  document.getElementById("engine-wasm")?.textContent ?? "",
);

const notice = new NoticeBar(text.close);
const keptFileName = (name: InputFile) => fileNames[name];
const store = new WorkStore(
  {
    changedElsewhere: () =>
      notice.show("warning", text.changedInAnotherTab, [
        {
          label: text.keepThisTab,
          className: "keep-this-tab",
          run: () => void store.keepOverOthers(currentWork()),
        },
        {
          label: text.loadOtherTab,
          className: "load-other-tab",
          run: () => void store.load().then((loaded) => loadWork(loaded?.work ?? null)),
        },
      ]),
    unavailable: () => notice.show("warning", text.storageUnavailable),
    notKept: (names) => {
      if (names.length) notice.show("warning", text.filesNotKept(names.map(keptFileName)));
    },
  },
  undefined,
  undefined,
  globalThis.startedEngine?.database,
);
// The example is composed while the kept work is read, as the engine would idle meanwhile; its
// text is shown only if no work is kept.
const exampleInputs: Inputs = {
  words: { text: example.words },
  phrases: { text: example.phrases },
  frame: { text: example.frame },
};
const exampleAsked = engine.compose(
  batchRequests("one", exampleInputs, { seed: "", language }).requests,
);
exampleAsked.catch(() => {}); // unused when work is kept; its failure is told where it is used
const restored = await store.load();
const startingWork: Work = restored?.work ?? { files: { ...example }, seed: "", lineEnding: "lf" };

/** The settings and what was composed last. */
const state = {
  seed: startingWork.seed,
  lineEnding: startingWork.lineEnding,
  batch: "one" as Batch,
  shown: [] as PageResult[], // what the output shows: the last composition without a fault
  latestOk: false, // whether the newest composition ran without a fault
  chosen: 0, // which of the shown compositions 出力.txt is saved from
  compositions: 0, // finished so far; tests and the benchmark wait on it
  folder: null as WorkFolder | null,
};

// Made before the editors, to ask for the first text while the page builds them: the worker
// loads its engine and composes meanwhile.
const composer = new Composer(
  engine,
  () => ({
    words: panels.get(fileNames.words)!.content(),
    phrases: panels.get(fileNames.phrases)!.content(),
    frame: panels.get(fileNames.frame)!.content(),
  }),
  () => ({ seed: state.seed, language }),
  {
    started: () => {
      tellStatus({ status: "composing" });
      // Only a composition that takes a while says so; a quick one would only flicker.
      setTimeout(() => {
        if (toldStatus("status") === "composing") status.textContent = text.composing;
      }, 150);
    },
    finished: (
      batch: Batch,
      results: PageResult[],
      seeds: (string | undefined)[],
      engineMs: number,
    ) => {
      state.compositions++;
      tellStatus({ engineMs: Math.round(engineMs), compositionsEnded: engine.ended });
      const first = results[0];
      state.latestOk = first.ok;
      // While the files have a fault, the last text without one stays, dimmed.
      const keepLastGood = !first.ok && state.shown.length > 0;
      if (!keepLastGood) {
        state.shown = results;
        state.batch = batch;
        state.chosen = 0;
        const compositions: Composition[] = results.map((result, index) => ({
          result,
          label:
            batch === "ten"
              ? `${text.sample(index + 1)}${seeds[index] ? ` · ${seeds[index]}` : ""}`
              : undefined,
        }));
        output.show(compositions, state.chosen, (index) => {
          state.chosen = index;
          showChoice();
        });
        showChoice();
      }
      output.setStale(keepLastGood);
      faultList.show(first.faults);
      for (const [name, panel] of panels) panel.showMarkers(markersFor(name, first));
      status.textContent = keepLastGood ? text.showingLastGood : "";
      tellStatus({ status: first.ok ? "done" : "fault", compositions: state.compositions });
      buildEditorsAfterPaint();
    },
    failed: (message: string) => {
      status.textContent = `${text.engineFailed} ${message}`;
      tellStatus({ status: "engine-failed" });
      buildEditorsAfterPaint();
    },
  },
);

// The first text, of the work the editors are about to hold.
if (restored) {
  void composer.compose("one", {
    words: { text: startingWork.files.words },
    phrases: { text: startingWork.files.phrases },
    frame: { text: startingWork.files.frame },
  });
} else void composer.compose("one", exampleInputs, exampleAsked);

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  content?: string,
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  if (content !== undefined) made.textContent = content;
  return made;
}

function button(label: string, className: string, action: () => void): HTMLButtonElement {
  const made = element("button", className, label);
  made.type = "button";
  made.addEventListener("click", action);
  return made;
}

// Work the page itself puts into the editors (brought back from storage) is not kept again.
let loadingWork = false;
let keepTimer: ReturnType<typeof setTimeout> | null = null;
// Edits so far, and how many of them a finished keeping holds: the work is kept a little
// after the typing pauses, between other tasks, and at once as the page goes away.
let edits = 0;
let keptEdits = 0;

function currentWork(): Work {
  return {
    files: {
      words: panels.get(fileNames.words)!.currentText(),
      phrases: panels.get(fileNames.phrases)!.currentText(),
      frame: panels.get(fileNames.frame)!.currentText(),
    },
    seed: state.seed,
    lineEnding: state.lineEnding,
    lines: {
      words: panels.get(fileNames.words)!.lines(),
      phrases: panels.get(fileNames.phrases)!.lines(),
      frame: panels.get(fileNames.frame)!.lines(),
    },
  };
}

function keepSoon(): void {
  if (loadingWork) return;
  edits++;
  if (keepTimer !== null) clearTimeout(keepTimer);
  keepTimer = setTimeout(() => {
    keepTimer = null;
    const upTo = edits;
    void store.keepBetweenTasks(currentWork()).then((outcome) => {
      if (outcome !== "superseded") keptEdits = Math.max(keptEdits, upTo);
    });
  }, 300);
}

/** Keeps the work at once, in one task: as the page goes away. */
function keepNow(): void {
  if (keepTimer !== null) clearTimeout(keepTimer);
  keepTimer = null;
  keptEdits = edits;
  void store.keep(currentWork());
}

const jump = (file: InputName, line: number) => panels.get(file)?.jumpTo(line);
const edited = () => {
  checkView.forget();
  keepSoon();
  composer.scheduleAfterEdit();
};
const panels = new Map<InputName, EditorPanel>([
  [
    fileNames.words,
    new EditorPanel(
      fileNames.words,
      text.wordFile,
      startingWork.files.words,
      text,
      edited,
      saveInput,
      check,
    ),
  ],
  [
    fileNames.phrases,
    new EditorPanel(
      fileNames.phrases,
      text.phraseFile,
      startingWork.files.phrases,
      text,
      edited,
      saveInput,
      check,
    ),
  ],
  [
    fileNames.frame,
    new EditorPanel(
      fileNames.frame,
      text.frameFile,
      startingWork.files.frame,
      text,
      edited,
      saveInput,
      check,
    ),
  ],
]);
const output = new OutputView(text, jump);
const checkView = new CheckView(engine, check, language, panels, jump, () => ({
  words: panels.get(fileNames.words)!.content(),
  phrases: panels.get(fileNames.phrases)!.content(),
  frame: panels.get(fileNames.frame)!.content(),
  seed: state.seed,
}));
const faultList = new FaultList(text, jump);
const readingBar = new ReadingBar(text, output, notice, {
  chosen: () => state.shown[state.chosen] ?? null,
  lineEnding: () => state.lineEnding,
  language,
});
const status = element("span", "status", text.engineLoading);
const seedInput = element("input", "seed-input");
const endingSelect = element("select", "line-ending-select");
const saveOutputButton = button(text.saveOutput, "save-output", () => void saveOutput("chosen"));
const saveAllButton = button(text.saveAllOutputs, "save-all-outputs", () => void saveOutput("all"));
saveAllButton.hidden = true;
const folderLabel = element("span", "folder-name");

function showChoice(): void {
  const many = state.shown.length > 1;
  saveOutputButton.textContent = many ? text.saveOutputOf(state.chosen + 1) : text.saveOutput;
  saveAllButton.hidden = !many;
}

/**
 * Writes a file where the writer works: into the opened folder, or else as a download, and
 * says where it went.
 */
async function saveFile(name: string, bytes: Uint8Array): Promise<void> {
  if (state.folder) {
    try {
      await state.folder.write(name, bytes);
      notice.show("info", text.savedInFolder(name, state.folder.name));
    } catch (error) {
      notice.show(
        "warning",
        text.saveFailed(name, error instanceof Error ? error.message : String(error)),
      );
    }
    return;
  }
  download(name, bytes);
  notice.show("info", text.downloaded(name));
}

function saveInput(name: InputName, content: string): void {
  void saveFile(name, encodeUtf8(content));
}

async function saveOutput(which: "chosen" | "all"): Promise<void> {
  if (!state.latestOk || state.shown.length === 0) {
    notice.show(
      "warning",
      state.compositions === 0 ? text.nothingComposedYet : text.outputNotSavedFault,
    );
    return;
  }
  const ending = state.lineEnding === "crlf" ? "\r\n" : "\n";
  const content =
    which === "chosen"
      ? state.shown[state.chosen].text.outputText(state.lineEnding)
      : state.shown
          .map(
            (result, index) =>
              `${text.sample(index + 1)}${ending}${result.text.outputText(state.lineEnding)}${ending}`,
          )
          .join("");
  await saveFile(fileNames.output, encodeUtf8(content));
}

/** Puts work into the editors and the settings as the page's own loading, not as an edit. */
function loadWork(work: Work | null): void {
  if (!work) return;
  loadingWork = true;
  try {
    panels.get(fileNames.words)!.replaceText(work.files.words, "load");
    panels.get(fileNames.phrases)!.replaceText(work.files.phrases, "load");
    panels.get(fileNames.frame)!.replaceText(work.files.frame, "load");
    state.seed = seedInput.value = work.seed;
    state.lineEnding = work.lineEnding;
    endingSelect.value = work.lineEnding;
  } finally {
    loadingWork = false;
  }
  composer.scheduleAfterEdit();
}

/** Replaces the three files with `files`, as an edit the writer asked for, after asking. */
function replaceAll(files: Work["files"], question: string): void {
  const current = currentWork().files;
  const differs =
    current.words !== files.words ||
    current.phrases !== files.phrases ||
    current.frame !== files.frame;
  if (differs && !window.confirm(question)) return;
  panels.get(fileNames.words)!.replaceText(files.words, "edit");
  panels.get(fileNames.phrases)!.replaceText(files.phrases, "edit");
  panels.get(fileNames.frame)!.replaceText(files.frame, "edit");
}

async function openFolder(): Promise<void> {
  let folder: WorkFolder | null;
  try {
    folder = await WorkFolder.pick();
  } catch (error) {
    notice.show(
      "warning",
      text.folderFailed(error instanceof Error ? error.message : String(error)),
    );
    return;
  }
  if (!folder) return;
  const missing: string[] = [];
  const read: [InputName, Uint8Array][] = [];
  for (const name of inputNames) {
    const bytes = await folder.read(name);
    if (bytes === null) missing.push(name);
    else read.push([name, bytes]);
  }
  state.folder = folder;
  folderLabel.textContent = text.folderOpened(folder.name);
  for (const [name, bytes] of read) await panels.get(name)!.openBytes(bytes);
  keepSoon();
  notice.show(
    missing.length ? "warning" : "info",
    missing.length ? text.folderMissing(folder.name, missing) : text.folderRead(folder.name),
  );
}

function controls(): HTMLElement {
  const bar = element("div", "controls");
  const seedLabel = element("label", "seed", text.seed);
  seedInput.type = "text";
  seedInput.placeholder = text.seedPlaceholder;
  seedInput.spellcheck = false;
  seedInput.value = state.seed;
  seedInput.addEventListener("input", () => {
    state.seed = seedInput.value;
    keepSoon();
    composer.scheduleAfterEdit();
  });
  seedLabel.append(seedInput);

  const endingLabel = element("label", "line-ending", text.lineEnding);
  for (const [value, label] of [
    ["lf", text.lineEndingLf],
    ["crlf", text.lineEndingCrlf],
  ]) {
    const option = element("option", "", label);
    option.value = value;
    endingSelect.append(option);
  }
  endingSelect.value = state.lineEnding;
  endingSelect.addEventListener("change", () => {
    state.lineEnding = endingSelect.value as "lf" | "crlf";
    keepSoon();
  });
  endingLabel.append(endingSelect);

  const files = element("div", "work-actions");
  if (folderAccessAvailable())
    files.append(
      button(text.openFolder, "open-folder", () => void openFolder()),
      folderLabel,
    );
  files.append(
    button(text.loadExample, "load-example", () => replaceAll({ ...example }, text.confirmExample)),
    button(text.newFiles, "new-files", () =>
      replaceAll({ words: "", phrases: "", frame: "" }, text.confirmNew),
    ),
  );

  bar.append(
    seedLabel,
    button(text.composeAgain, "compose-again primary", () => void composer.compose("one")),
    button(text.composeTen, "compose-ten", () => void composer.compose("ten")),
    button(check.check, "check-hundred", () => void checkView.run()),
    files,
    element("span", "spacer"),
    endingLabel,
    saveOutputButton,
    saveAllButton,
  );
  return bar;
}

function layout(): void {
  const top = element("header", "top");
  const title = element("h1", "", text.title);
  title.append(element("span", "subtitle", text.subtitle));
  top.append(title, controls());

  const editors = element("div", "editors");
  for (const panel of panels.values()) editors.append(panel.element);

  const outputPanel = element("section", "output-panel");
  const outputHeader = element("header", "");
  outputHeader.append(element("h2", "", text.composed), status, readingBar.element);
  outputPanel.append(outputHeader, output.element, output.tooltip);
  const faultPanel = element("section", "fault-panel");
  const faultHeader = element("header", "");
  faultHeader.append(element("h2", "", text.faults));
  faultPanel.append(faultHeader, checkView.element, faultList.element);
  const results = element("div", "results");
  results.append(outputPanel, faultPanel);

  const workspace = element("main", "workspace");
  workspace.append(editors, results);
  document.body.append(top, notice.element, workspace);
}

// Several files dropped at once go to the editors their names say.
function acceptDroppedFiles(): void {
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    for (const file of Array.from(event.dataTransfer?.files ?? [])) {
      if (inputNames.includes(file.name)) void panels.get(file.name as InputName)!.open(file);
    }
  });
}

/** Builds the editors in place of their files' plain first lines; tests wait for it. */
function buildEditors(): void {
  if (toldStatus("editors") === "ready") return;
  for (const panel of panels.values()) panel.build();
  tellStatus({ editors: "ready" });
}

// The editors are built once the first text has been drawn (or the engine has failed): until
// then the page's thread is free to show the text as soon as it comes. An engine that takes
// long to come does not keep them from the writer.
let editorsScheduled = false;
function buildEditorsAfterPaint(): void {
  if (editorsScheduled) return;
  editorsScheduled = true;
  requestAnimationFrame(() => setTimeout(buildEditors));
}

layout();
setTimeout(buildEditors, 1000);
acceptDroppedFiles();
// What was typed in the last moments before the page goes away is kept too.
window.addEventListener("pagehide", () => {
  if (keptEdits < edits) keepNow();
});
if (restored?.notKept.length)
  notice.show("warning", text.restoredButNotKept(restored.notKept.map(keptFileName)));
else if (restored) notice.show("info", text.workRestored);
