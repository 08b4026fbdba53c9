// Builds the page and holds its state: the three editors, the settings, what was composed last.
import workerSource from "bundled:engine-worker";
import type { ComposeResult } from "sakubun-engine";
import { type Batch, Composer } from "./composer";
import { EditorPanel, type InputName } from "./editor-panel";
import { EngineClient } from "./engine-client";
import { example } from "./example-files";
import { FaultList, inputNames } from "./fault-list";
import { download, encodeUtf8, outputText } from "./file-bytes";
import { type Composition, OutputView } from "./output-view";
import { pickLanguage, uiText } from "./ui-text";

const language = pickLanguage(navigator.language);
const text = uiText(language);
document.documentElement.lang = language;
document.title = `${text.title} — ${text.subtitle}`;

const engine = new EngineClient(URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" })));

/// Everything the page shows follows from this.
const state = {
  seed: "",
  lineEnding: "lf" as "lf" | "crlf",
  shown: [] as ComposeResult[],
  compositions: 0, // finished so far; tests and the benchmark wait on it
};

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, content?: string): HTMLElementTagNameMap[K] {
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

const jump = (file: InputName, line: number) => panels.get(file)?.jumpTo(line);
const recompose = () => composer.scheduleAfterEdit();
const panels = new Map<InputName, EditorPanel>([
  ["文字列.txt", new EditorPanel("文字列.txt", text.wordFile, example.words, text, recompose)],
  ["構文.txt", new EditorPanel("構文.txt", text.phraseFile, example.phrases, text, recompose)],
  ["構文２.txt", new EditorPanel("構文２.txt", text.frameFile, example.frame, text, recompose)],
]);
const output = new OutputView(text, jump);
const faultList = new FaultList(text, jump);
const status = element("span", "status", text.engineLoading);

const composer = new Composer(
  engine,
  () => ({
    words: panels.get("文字列.txt")!.bytes(),
    phrases: panels.get("構文.txt")!.bytes(),
    frame: panels.get("構文２.txt")!.bytes(),
  }),
  () => ({ seed: state.seed, language }),
  {
    started: () => {
      document.body.dataset.status = "composing";
      // Only a composition that takes a while says so; a quick one would only flicker.
      setTimeout(() => {
        if (document.body.dataset.status === "composing") status.textContent = text.composing;
      }, 150);
    },
    finished: (batch: Batch, results: ComposeResult[], seeds: (string | undefined)[]) => {
      state.shown = results;
      state.compositions++;
      const compositions: Composition[] = results.map((result, index) => ({
        result,
        label: batch === "ten" ? `${text.sample(index + 1)}${seeds[index] ? ` · ${seeds[index]}` : ""}` : undefined,
      }));
      output.show(compositions);
      const first = results[0];
      faultList.show(first.faults, first.diagnostics);
      for (const [name, panel] of panels) {
        panel.showMarkers(
          first.faults
            .filter((fault) => fault.file === name && fault.line > 0)
            .map(({ severity, line, column, message }) => ({ severity, line, column, message, heading: text.severity[severity] })),
        );
      }
      status.textContent = "";
      document.body.dataset.status = first.ok ? "done" : "fault";
      document.body.dataset.compositions = String(state.compositions);
    },
    failed: (message: string) => {
      status.textContent = `${text.engineFailed} ${message}`;
      document.body.dataset.status = "engine-failed";
    },
  },
);

function controls(): HTMLElement {
  const bar = element("div", "controls");
  const seedLabel = element("label", "seed", text.seed);
  const seedInput = element("input", "seed-input");
  seedInput.type = "text";
  seedInput.placeholder = text.seedPlaceholder;
  seedInput.spellcheck = false;
  seedInput.addEventListener("input", () => {
    state.seed = seedInput.value;
    recompose();
  });
  seedLabel.append(seedInput);

  const endingLabel = element("label", "line-ending", text.lineEnding);
  const endingSelect = element("select", "line-ending-select");
  for (const [value, label] of [
    ["lf", "LF"],
    ["crlf", "CR LF"],
  ]) {
    const option = element("option", "", label);
    option.value = value;
    endingSelect.append(option);
  }
  endingSelect.addEventListener("change", () => {
    state.lineEnding = endingSelect.value as "lf" | "crlf";
  });
  endingLabel.append(endingSelect);

  bar.append(
    seedLabel,
    button(text.composeAgain, "compose-again primary", () => void composer.compose("one")),
    button(text.composeTen, "compose-ten", () => void composer.compose("ten")),
    element("span", "spacer"),
    endingLabel,
    button(text.saveOutput, "save-output", () => {
      const lines = state.shown[0]?.lines ?? [];
      download("出力.txt", encodeUtf8(outputText(lines, state.lineEnding)));
    }),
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
  outputHeader.append(element("h2", "", text.composed), status);
  outputPanel.append(outputHeader, output.element);
  const faultPanel = element("section", "fault-panel");
  const faultHeader = element("header", "");
  faultHeader.append(element("h2", "", text.faults));
  faultPanel.append(faultHeader, faultList.element);
  const results = element("div", "results");
  results.append(outputPanel, faultPanel);

  const workspace = element("main", "workspace");
  workspace.append(editors, results);
  document.body.append(top, workspace);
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

document.body.dataset.status = "loading";
layout();
acceptDroppedFiles();
void composer.compose("one");
