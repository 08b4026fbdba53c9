// One input file in an editor: its name, the editor with line numbers, opening it from disk
// (picker or drop) and saving it. What is composed is the file's bytes: those read from disk
// until the text is edited, then the text as UTF-8.
//
// The editor itself is built only when asked (build(), or anything that needs it): setting up
// three editors and their first measure is most of the page's work before it shows the first
// text, which the page shows first. Until then the panel shows the file's first lines as plain
// text.
import type { Text } from "@codemirror/state";
import type { CheckText } from "../common/check-text";
import type { CoverageMarks } from "./coverage-marks";
import type { Marker } from "./fault-markers";
import { decodeForDisplay } from "../storage/file-bytes";
import type { FileEditor } from "./file-editor";
import type { FileContent } from "../protocol/page-input";
import type { InputName } from "../common/input-files";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

/**
 * The editor's module, evaluated on first use: required rather than imported, so that the
 * bundle evaluates CodeMirror only then.
 */
const fileEditor = (): typeof import("./file-editor") => require("./file-editor");

/**
 * The plain text shown before the editor is built: more than a panel shows at once, and never
 * so much that laying it out takes long.
 */
const previewLines = 80;
const previewChars = 8000;

export class EditorPanel {
  readonly element: HTMLElement;
  private editor: FileEditor | null = null;
  private readonly host: HTMLElement;
  private readonly encodingNote: HTMLElement;
  /** The text the editor is built with. */
  private readonly initialText: string;
  /** Markers to show once the editor is built. */
  private markersToShow: Marker[] = [];
  private bytesFromDisk: Uint8Array | null = null;
  /** Opened files still being read: only the last one opened is shown. */
  private openings = 0;
  private markersShown = false;

  constructor(
    readonly name: InputName,
    private readonly label: string,
    initialText: string,
    private readonly text: UiText,
    private readonly onChange: () => void,
    onSave: (name: InputName, text: string) => void,
    private readonly checkText: CheckText,
  ) {
    this.initialText = initialText;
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

    this.host = document.createElement("div");
    this.host.className = "editor-host";
    this.host.append(this.preview());

    this.element.append(header, this.encodingNote, this.host);
    this.acceptDrops();
  }

  /** Builds the editor in place of the plain text, unless it is built already. */
  build(): FileEditor {
    if (this.editor) return this.editor;
    const { FileEditor } = fileEditor();
    const editor = new FileEditor(
      this.initialText,
      `${this.name} ${this.label}`,
      this.checkText,
      this.markersToShow,
      (typed) => {
        if (typed) this.forgetDiskBytes();
        this.onChange();
      },
    );
    this.editor = editor;
    this.host.replaceChildren(editor.view.dom);
    return editor;
  }

  /**
   * The file's first lines, as the editor will show them, for the moment before it is built.
   * A click in them builds the editor and puts the cursor in it.
   */
  private preview(): HTMLElement {
    const preview = document.createElement("div");
    preview.className = "editor-preview";
    const lines = this.initialText.slice(0, previewChars).split(/\r\n?|\n/, previewLines);
    preview.textContent = lines.join("\n");
    preview.addEventListener("mousedown", (event) => {
      event.preventDefault();
      this.build().view.focus();
    });
    return preview;
  }

  /**
   * What to compose from: the file's bytes as read from disk, or else its text, which the
   * engine's worker encodes.
   */
  content(): FileContent {
    return this.bytesFromDisk ?? this.editor?.content() ?? { text: this.initialText };
  }

  /** The lines of the text as it is now, where the editor is built (see FileEditor.lines). */
  lines(): (() => Iterable<string>) | undefined {
    return this.editor?.lines();
  }

  currentText(): string {
    return this.editor ? this.editor.text() : this.initialText;
  }

  /**
   * Puts `text` in place of the editor's: as an edit the writer can undo, or as the page's
   * own loading (work brought back from storage), which is no edit.
   */
  replaceText(text: string, how: "edit" | "load"): void {
    if (text === this.currentText()) return;
    this.build().replace(text, how);
    this.forgetDiskBytes();
  }

  async open(file: Blob): Promise<void> {
    await this.openBytes(new Uint8Array(await file.arrayBuffer()));
  }

  /** Shows a file's bytes as read from disk, and composes from them until they are edited. */
  async openBytes(bytes: Uint8Array): Promise<void> {
    const opening = ++this.openings;
    const decoded = await decodeForDisplay(bytes);
    // The editor's document is made here, a step a task, as the editor would make it from the
    // text (cut at every line break): for a megabyte, each step takes about as long as a frame.
    await yieldToPage();
    const lines = decoded.text.split(/\r\n?|\n/);
    await yieldToPage();
    const doc: Text = fileEditor().documentOf(lines);
    await yieldToPage();
    if (opening !== this.openings) return;
    this.build().replace(doc, "load");
    // Text that reads back to the same bytes needs no note; anything else keeps its bytes.
    const sameBytes = decoded.encoding === null && !decoded.text.includes("\r");
    this.bytesFromDisk = sameBytes ? null : bytes;
    this.encodingNote.hidden = decoded.encoding === null;
    this.encodingNote.textContent =
      decoded.encoding === null ? "" : this.text.decodedFrom(decoded.encoding);
    this.onChange();
  }

  showMarkers(markers: Marker[]): void {
    // An editor update reads the page's selection, which lays the page out first: right after
    // a long text is drawn, that costs more than a frame, for nothing when there were no
    // marks and there are none.
    if (markers.length === 0 && !this.markersShown) return;
    this.markersShown = markers.length > 0;
    this.markersToShow = markers;
    this.editor?.showMarkers(markers);
  }

  /** Shows what this file's definition lines did in a check, or nothing. */
  showCoverage(marks: CoverageMarks | null): void {
    this.build().showCoverage(marks);
  }

  /** Whether the editor shows a file's own bytes, which are not its text in UTF-8. */
  hasDiskBytes(): boolean {
    return this.bytesFromDisk !== null;
  }

  /** Puts the cursor at the start of a 1-based line and brings it into view. */
  jumpTo(line: number): void {
    this.build().jumpTo(line);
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
