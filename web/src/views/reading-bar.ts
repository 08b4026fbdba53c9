// The controls of the reading view, above the composed text: vertical writing, the ruby
// notation raw, printing (or saving as PDF) and copying for posting. The choices are kept in
// the browser for the next visit. In vertical writing the text scrolls sideways, and the wheel
// and Page Up / Page Down move along it as a reader of vertical text expects.
import type { PageResult } from "../protocol/composed-text";
import type { NoticeBar } from "../common/notice-bar";
import type { OutputView } from "./output-view";
import { defaultPrintSettings, type Paper, type PrintSettings, printText } from "./print-sheet";
import type { UiText } from "../common/ui-text";
import { tellStatus } from "../common/page-status";

const storageKey = "sakubun-reading";

interface ReadingSettings {
  vertical: boolean;
  raw: boolean;
  print: PrintSettings;
}

function loadSettings(): ReadingSettings {
  const settings: ReadingSettings = {
    vertical: false,
    raw: false,
    print: { ...defaultPrintSettings },
  };
  try {
    const kept = JSON.parse(
      window.localStorage.getItem(storageKey) ?? "{}",
    ) as Partial<ReadingSettings>;
    if (typeof kept.vertical === "boolean") settings.vertical = kept.vertical;
    if (typeof kept.raw === "boolean") settings.raw = kept.raw;
    const print = kept.print;
    if (print && ["a4", "b5", "a6"].includes(print.paper)) settings.print.paper = print.paper;
    if (print && typeof print.vertical === "boolean") settings.print.vertical = print.vertical;
    for (const field of ["columns", "rows"] as const) {
      const value = print?.[field];
      if (Number.isInteger(value) && value! >= 1 && value! <= 100) settings.print[field] = value!;
    }
  } catch {
    // Storage blocked or what it holds unreadable: the defaults.
  }
  return settings;
}

export interface ReadingSource {
  /** The composition chosen (the one 出力.txt would be saved from), null before the first. */
  chosen(): PageResult | null;
  lineEnding(): "lf" | "crlf";
  language: string;
}

export class ReadingBar {
  readonly element: HTMLElement;
  private readonly settings = loadSettings();

  constructor(
    private readonly text: UiText,
    private readonly output: OutputView,
    private readonly notice: NoticeBar,
    private readonly source: ReadingSource,
  ) {
    this.element = document.createElement("div");
    this.element.className = "reading-bar";
    this.element.setAttribute("role", "group");
    this.element.setAttribute("aria-label", text.readingView);
    const vertical = this.toggle(
      text.vertical,
      "toggle-vertical",
      () => this.settings.vertical,
      (on) => (this.settings.vertical = on),
    );
    const raw = this.toggle(
      text.rawNotation,
      "toggle-raw",
      () => this.settings.raw,
      (on) => (this.settings.raw = on),
    );
    const copy = this.button(text.copyForPosting, "copy-for-posting", () => void this.copy());
    this.element.append(vertical, raw, copy, this.printOptions());
    output.setLook(this.settings.vertical, this.settings.raw);
    this.scrollAlongVerticalText(output.element);
  }

  private keep(): void {
    try {
      window.localStorage.setItem(storageKey, JSON.stringify(this.settings));
    } catch {
      // Not kept; the page says elsewhere when storage is unavailable.
    }
  }

  private button(label: string, className: string, action: () => void): HTMLButtonElement {
    const made = document.createElement("button");
    made.type = "button";
    made.className = className;
    made.textContent = label;
    made.addEventListener("click", action);
    return made;
  }

  /** A button that stays pressed, for a choice of the view. */
  private toggle(
    label: string,
    className: string,
    get: () => boolean,
    set: (on: boolean) => void,
  ): HTMLButtonElement {
    const made = this.button(label, `toggle ${className}`, () => {
      set(!get());
      made.setAttribute("aria-pressed", String(get()));
      this.keep();
      const started = performance.now();
      this.output.setLook(this.settings.vertical, this.settings.raw);
      tellStatus({ lookMs: performance.now() - started });
    });
    made.setAttribute("aria-pressed", String(get()));
    return made;
  }

  private printOptions(): HTMLElement {
    const details = document.createElement("details");
    details.className = "print-options";
    const summary = document.createElement("summary");
    summary.textContent = this.text.print;
    const form = document.createElement("div");
    form.className = "print-form";
    form.setAttribute("role", "group");
    form.setAttribute("aria-label", this.text.printOptions);
    const settings = this.settings.print;
    const select = (
      label: string,
      className: string,
      options: [string, string][],
      value: string,
      change: (value: string) => void,
    ) => {
      const wrap = document.createElement("label");
      wrap.textContent = label;
      const field = document.createElement("select");
      field.className = className;
      for (const [optionValue, optionLabel] of options) {
        const option = document.createElement("option");
        option.value = optionValue;
        option.textContent = optionLabel;
        field.append(option);
      }
      field.value = value;
      field.addEventListener("change", () => {
        change(field.value);
        this.keep();
      });
      wrap.append(field);
      return wrap;
    };
    const number = (label: string, className: string, field: "columns" | "rows") => {
      const wrap = document.createElement("label");
      wrap.textContent = label;
      const input = document.createElement("input");
      input.type = "number";
      input.className = className;
      input.min = "1";
      input.max = "100";
      input.value = String(settings[field]);
      input.addEventListener("change", () => {
        const value = Number(input.value);
        if (Number.isInteger(value) && value >= 1 && value <= 100) settings[field] = value;
        input.value = String(settings[field]);
        this.keep();
      });
      wrap.append(input);
      return wrap;
    };
    form.append(
      select(
        this.text.paper,
        "print-paper",
        [
          ["a4", "A4"],
          ["b5", "B5"],
          ["a6", this.text.paperA6],
        ],
        settings.paper,
        (value) => (settings.paper = value as Paper),
      ),
      select(
        this.text.writing,
        "print-writing",
        [
          ["vertical", this.text.writingVertical],
          ["horizontal", this.text.writingHorizontal],
        ],
        settings.vertical ? "vertical" : "horizontal",
        (value) => (settings.vertical = value === "vertical"),
      ),
      number(this.text.charactersPerLine, "print-columns", "columns"),
      number(this.text.linesPerPage, "print-rows", "rows"),
      this.button(this.text.printNow, "print-now primary", () => {
        const result = this.source.chosen();
        if (!result) return this.notice.show("warning", this.text.nothingComposedYet);
        printText(result.text.lines(), settings, this.source.language);
      }),
    );
    details.append(summary, form);
    return details;
  }

  private async copy(): Promise<void> {
    const result = this.source.chosen();
    if (!result) return this.notice.show("warning", this.text.nothingComposedYet);
    const ending = this.source.lineEnding();
    try {
      await navigator.clipboard.writeText(result.text.outputText(ending));
      this.notice.show("info", this.text.copied(ending === "crlf" ? "CR LF" : "LF"));
    } catch (error) {
      this.notice.show(
        "warning",
        this.text.copyFailed(error instanceof Error ? error.message : String(error)),
      );
    }
  }

  /**
   * In vertical writing the lines run from right to left: the wheel's turn down and Page Down
   * go on to the left, Page Up back to the right.
   */
  private scrollAlongVerticalText(view: HTMLElement): void {
    const vertical = () => view.classList.contains("vertical");
    view.addEventListener(
      "wheel",
      (event) => {
        if (!vertical() || event.ctrlKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX))
          return;
        const unit =
          event.deltaMode === WheelEvent.DOM_DELTA_LINE
            ? 32
            : event.deltaMode === WheelEvent.DOM_DELTA_PAGE
              ? view.clientWidth
              : 1;
        event.preventDefault();
        view.scrollBy({ left: -event.deltaY * unit });
      },
      { passive: false },
    );
    view.addEventListener("keydown", (event) => {
      if (!vertical() || event.altKey || event.ctrlKey || event.metaKey) return;
      const page = view.clientWidth * 0.9;
      const onText = event.target === view;
      const left = {
        PageDown: -page,
        PageUp: page,
        " ": onText ? (event.shiftKey ? page : -page) : 0,
      }[event.key];
      if (!left) return;
      event.preventDefault();
      view.scrollBy({ left });
    });
  }
}
