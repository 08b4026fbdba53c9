// The check of many compositions: runs one in the engine's worker on request, shows its counts
// in the editors and sums them up beside the messages, with the notes on likely slips. A new
// edit makes what was counted out of date: it is taken away, and a check still running is
// dropped.
import { type Analysis, type Fault, fileNames, type Language } from "sakubun-engine";
import { bigTextCount, type CheckText } from "../common/check-text";
import type { InputName } from "../common/input-files";
import type { EditorPanel } from "../editor/editor-panel";
import { type EngineClient, Stopped, Superseded } from "../client/engine-client";
import type { FileContent } from "../protocol/page-input";
import { tellStatus, toldStatus } from "../common/page-status";

export interface CheckInputs {
  words: FileContent;
  phrases: FileContent;
  frame: FileContent;
  seed: string;
}

const compositions = 100;

export class CheckView {
  readonly element: HTMLElement;
  private run_ = 0;

  constructor(
    private readonly engine: EngineClient,
    private readonly text: CheckText,
    private readonly language: Language,
    private readonly panels: Map<InputName, EditorPanel>,
    private readonly jump: (file: InputName, line: number) => void,
    private readonly inputs: () => CheckInputs,
  ) {
    this.element = document.createElement("div");
    this.element.className = "check-summary";
    this.element.hidden = true;
    this.element.setAttribute("aria-live", "polite");
  }

  async run(): Promise<void> {
    const run = ++this.run_;
    const { seed, ...files } = this.inputs();
    let done = 0;
    const progress = this.showProgress(() => {
      if (run === this.run_) this.engine.stop();
    });
    tellStatus({ check: "running" });
    const started = performance.now();
    try {
      const [result] = await this.engine.compose(
        [
          {
            ...files,
            language: this.language,
            ...(seed ? { seed } : {}),
            analyse: { compositions },
          },
        ],
        (count) => {
          if (run !== this.run_) return;
          done = count;
          progress(count);
        },
      );
      if (run !== this.run_) return;
      const analysis = result.analysis ?? null;
      if (!analysis) {
        this.say([this.text.checkFailed]);
      } else {
        this.show(analysis, result.faults, result.severityWords);
      }
      // From the click to the counts in place, for the benchmark.
      tellStatus({ checkMs: Math.round(performance.now() - started), check: "done" });
    } catch (error) {
      if (error instanceof Superseded || run !== this.run_) return;
      if (error instanceof Stopped) {
        // What was counted so far stays untold: it would read as the check's result.
        this.say([this.text.checkStopped(done, compositions)]);
        tellStatus({ check: "stopped" });
        return;
      }
      this.say([String(error instanceof Error ? error.message : error)]);
      tellStatus({ check: "failed" });
    }
  }

  /** Takes the counts away: the text they were made for has changed. */
  forget(): void {
    if (this.element.hidden && toldStatus("check") === undefined) return;
    this.run_++;
    this.element.hidden = true;
    this.element.replaceChildren();
    tellStatus({ check: undefined });
    for (const panel of this.panels.values()) panel.showCoverage(null);
  }

  private show(
    analysis: Analysis,
    faults: Fault[],
    severityWords: Record<Fault["severity"], string>,
  ): void {
    for (const [name, panel] of this.panels) {
      const definitions = analysis.definitions.filter((d) => d.file === name);
      panel.showCoverage(
        name === fileNames.frame ? null : { definitions, compositions: analysis.compositions },
      );
      const notes = analysis.notes.filter((note) => note.file === name && note.line > 0);
      if (notes.length > 0 || faults.some((f) => f.file === name)) {
        panel.showMarkers(
          [...faults, ...analysis.notes]
            .filter((marked) => marked.file === name && marked.line > 0)
            .map(({ severity, line, column, message }) => ({
              severity,
              line,
              column,
              message,
              heading: severityWords[severity],
            })),
        );
      }
    }
    const used = analysis.definitions.filter((d) => d.compositions > 0).length;
    const lines = [this.text.linesUsed(used, analysis.definitions.length, analysis.compositions)];
    const { texts, largest } = analysis.variety;
    if (texts === "1" || texts === "0") {
      lines.push(this.text.onlyOneText);
    } else {
      const { figure, kind } = bigTextCount(texts, this.language);
      lines.push(
        kind === "exact"
          ? this.text.exactTexts(figure)
          : kind === "about"
            ? this.text.aboutTexts(figure)
            : this.text.moreThanTexts(figure),
      );
    }
    this.say(lines);
    const variety = this.element.lastElementChild as HTMLElement;
    variety.title = this.text.varietyCounts;
    variety.classList.add("check-variety");
    if (largest.length > 0) {
      const list = document.createElement("p");
      list.className = "check-largest";
      list.append(`${this.text.largest}: `);
      largest.forEach((contributor, index) => {
        if (index > 0) list.append(", ");
        const { figure, kind } = bigTextCount(contributor.texts, this.language);
        list.append(
          this.link(
            fileNames.phrases,
            contributor.line,
            `${contributor.key} ×${kind === "more-than" ? ">" : ""}${figure}`,
          ),
        );
      });
      this.element.append(list);
    }
    if (analysis.fault)
      this.say([this.text.stoppedByFault(analysis.compositions, analysis.fault)], true);
    if (analysis.notes.length > 0) {
      const list = document.createElement("ul");
      list.className = "check-notes";
      for (const note of analysis.notes) {
        const item = document.createElement("li");
        const place = `${note.file}:${note.line}:${note.column}`;
        item.append(
          this.link(note.file as InputName, note.line, place),
          ` ${severityWords[note.severity]}: ${note.message}`,
        );
        list.append(item);
      }
      this.element.append(list);
    }
  }

  /**
   * Says that the check runs, with how far it got and a button that stops it; gives the
   * function that moves it on.
   */
  private showProgress(stop: () => void): (done: number) => void {
    this.say([this.text.checking]);
    const line = this.element.lastElementChild as HTMLElement;
    line.classList.add("check-progress");
    const bar = document.createElement("progress");
    bar.max = compositions;
    bar.value = 0;
    const count = document.createElement("span");
    count.className = "check-count";
    count.textContent = this.text.checkedOf(0, compositions);
    bar.setAttribute("aria-label", this.text.checking);
    const stopButton = document.createElement("button");
    stopButton.type = "button";
    stopButton.className = "check-stop";
    stopButton.textContent = this.text.stop;
    stopButton.addEventListener("click", stop);
    line.append(" ", bar, " ", count, " ", stopButton);
    return (done) => {
      bar.value = done;
      count.textContent = this.text.checkedOf(done, compositions);
    };
  }

  private link(file: InputName, line: number, label: string): HTMLButtonElement {
    const link = document.createElement("button");
    link.type = "button";
    link.className = "check-link";
    link.textContent = label;
    link.addEventListener("click", () => this.jump(file, line));
    return link;
  }

  private say(lines: string[], append = false): void {
    if (!append) this.element.replaceChildren();
    for (const line of lines) {
      const paragraph = document.createElement("p");
      paragraph.textContent = line;
      this.element.append(paragraph);
    }
    this.element.hidden = false;
  }
}
