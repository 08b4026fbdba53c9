// One input file in an editor: its name, the editor with line numbers, opening it from disk
// (picker or drop) and saving it. What is composed is the file's bytes: those read from disk
// until the text is edited, then the text as UTF-8.
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { Annotation, EditorState, Text } from "@codemirror/state";
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import type { FileNames } from "sakubun-engine";
import type { CheckText } from "./check-text";
import { type CoverageMarks, coverageMarks, setCoverage } from "./coverage-marks";
import { faultMarkers, type Marker, setMarkers } from "./fault-markers";
import { decodeForDisplay } from "./file-bytes";
import type { FileContent } from "./page-input";
import type { UiText } from "./ui-text";
import { yieldToPage } from "./yield-to-page";

/// One of the input files' names (fileNames.words, .phrases, .frame).
export type InputName = FileNames["words" | "phrases" | "frame"];

/// Text put in by the page rather than typed: it does not turn the file into its UTF-8 text.
const loaded = Annotation.define<boolean>();

export class EditorPanel {
  readonly element: HTMLElement;
  private readonly view: EditorView;
  private readonly encodingNote: HTMLElement;
  private bytesFromDisk: Uint8Array | null = null;
  /// The document as one string, made again only once it has changed: a text of megabytes
  /// takes a while to join.
  private joined: { doc: Text; text: string } | null = null;
  /// Opened files still being read: only the last one opened is shown.
  private openings = 0;
  private markersShown = false;

  constructor(
    readonly name: InputName,
    label: string,
    initialText: string,
    private readonly text: UiText,
    private readonly onChange: () => void,
    onSave: (name: InputName, text: string) => void,
    checkText: CheckText,
  ) {
    this.element = document.createElement("section");
    this.element.className = "editor-panel";
    this.element.dataset.file = name;

    const header = document.createElement("header");
    const title = document.createElement("h2");
    title.innerHTML = `<span class="file-name"></span> <span class="file-role"></span>`;
    title.querySelector(".file-name")!.textContent = name;
    title.querySelector(".file-role")!.textContent = label;
    // A real button, reachable with Tab, that opens the hidden file input's picker.
    const input = document.createElement("input");
    input.type = "file";
    input.accept = ".txt,text/plain";
    input.className = "file-input";
    input.hidden = true;
    input.tabIndex = -1;
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      if (file) void this.open(file);
      input.value = "";
    });
    const openButton = document.createElement("button");
    openButton.type = "button";
    openButton.className = "open-file";
    openButton.textContent = text.open;
    openButton.setAttribute("aria-label", `${text.open} ${name}`);
    openButton.addEventListener("click", () => input.click());
    const saveButton = document.createElement("button");
    saveButton.type = "button";
    saveButton.className = "save-file";
    saveButton.textContent = text.save;
    saveButton.setAttribute("aria-label", `${text.save} ${name}`);
    saveButton.addEventListener("click", () => onSave(name, this.currentText()));
    const actions = document.createElement("div");
    actions.className = "actions";
    actions.append(openButton, input, saveButton);
    header.append(title, actions);

    this.encodingNote = document.createElement("p");
    this.encodingNote.className = "encoding-note";
    this.encodingNote.hidden = true;

    const host = document.createElement("div");
    host.className = "editor-host";
    this.view = new EditorView({
      parent: host,
      state: EditorState.create({
        doc: initialText,
        extensions: [
          faultMarkers(),
          lineNumbers(),
          coverageMarks(checkText),
          highlightActiveLineGutter(),
          highlightActiveLine(),
          highlightSpecialChars(),
          drawSelection(),
          history(),
          keymap.of([...defaultKeymap, ...historyKeymap]),
          EditorView.lineWrapping,
          EditorView.contentAttributes.of({ "aria-label": `${name} ${label}`, lang: "ja" }),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            if (!update.transactions.some((t) => t.annotation(loaded))) this.forgetDiskBytes();
            this.onChange();
          }),
        ],
      }),
    });

    this.element.append(header, this.encodingNote, host);
    this.acceptDrops();
  }

  /// What to compose from: the file's bytes as read from disk, or else its text, which the
  /// engine's worker encodes.
  content(): FileContent {
    return this.bytesFromDisk ?? { text: this.currentText() };
  }

  currentText(): string {
    const doc = this.view.state.doc;
    if (this.joined?.doc !== doc) this.joined = { doc, text: doc.toString() };
    return this.joined.text;
  }

  /// Puts `text` in place of the editor's: as an edit the writer can undo, or as the page's
  /// own loading (work brought back from storage), which is no edit.
  replaceText(text: string, how: "edit" | "load"): void {
    if (text === this.currentText()) return;
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      ...(how === "load" ? { annotations: loaded.of(true) } : {}),
    });
    this.forgetDiskBytes();
  }

  async open(file: Blob): Promise<void> {
    await this.openBytes(new Uint8Array(await file.arrayBuffer()));
  }

  /// Shows a file's bytes as read from disk, and composes from them until they are edited.
  async openBytes(bytes: Uint8Array): Promise<void> {
    const opening = ++this.openings;
    const decoded = await decodeForDisplay(bytes);
    // The editor's document is made here, a step a task, as the editor would make it from the
    // text (cut at every line break): for a megabyte, each step takes about as long as a frame.
    await yieldToPage();
    const lines = decoded.text.split(/\r\n?|\n/);
    await yieldToPage();
    const doc = Text.of(lines);
    await yieldToPage();
    if (opening !== this.openings) return;
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: doc },
      annotations: loaded.of(true),
    });
    // Text that reads back to the same bytes needs no note; anything else keeps its bytes.
    const sameBytes = decoded.encoding === null && !decoded.text.includes("\r");
    this.bytesFromDisk = sameBytes ? null : bytes;
    this.encodingNote.hidden = decoded.encoding === null;
    this.encodingNote.textContent = decoded.encoding === null ? "" : this.text.decodedFrom(decoded.encoding);
    this.onChange();
  }

  showMarkers(markers: Marker[]): void {
    // An editor update reads the page's selection, which lays the page out first: right after
    // a long text is drawn, that costs more than a frame, for nothing when there were no
    // marks and there are none.
    if (markers.length === 0 && !this.markersShown) return;
    this.markersShown = markers.length > 0;
    this.view.dispatch({ effects: setMarkers.of(markers) });
  }

  /// Shows what this file's definition lines did in a check, or nothing.
  showCoverage(marks: CoverageMarks | null): void {
    this.view.dispatch({ effects: setCoverage.of(marks) });
  }

  /// Whether the editor shows a file's own bytes, which are not its text in UTF-8.
  hasDiskBytes(): boolean {
    return this.bytesFromDisk !== null;
  }

  /// Puts the cursor at the start of a 1-based line and brings it into view.
  jumpTo(line: number): void {
    const doc = this.view.state.doc;
    const target = doc.line(Math.min(Math.max(line, 1), doc.lines));
    this.view.dispatch({ selection: { anchor: target.from }, effects: EditorView.scrollIntoView(target.from, { y: "center" }) });
    this.view.focus();
  }

  private forgetDiskBytes(): void {
    this.bytesFromDisk = null;
    this.encodingNote.hidden = true;
  }

  private acceptDrops(): void {
    this.element.addEventListener("dragover", (event) => {
      event.preventDefault();
      this.element.classList.add("drop-target");
    });
    this.element.addEventListener("dragleave", () => this.element.classList.remove("drop-target"));
    this.element.addEventListener("drop", (event) => {
      this.element.classList.remove("drop-target");
      const files = event.dataTransfer?.files;
      // Several files at once go to the editors their names say, which the page does.
      if (files?.length !== 1) return;
      event.preventDefault();
      event.stopPropagation();
      void this.open(files[0]);
    });
  }
}
