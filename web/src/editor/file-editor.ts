// The editor of one input file (CodeMirror): line numbers, the fault marks, a check's counts,
// undo. The panel around it (editor-panel) loads this module only when it builds its editor,
// so that the page evaluates CodeMirror after it has shown the first text.
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { Annotation, type ChangeSet, EditorState, Text } from "@codemirror/state";
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import type { CheckText } from "../common/check-text";
import { type CoverageMarks, coverageMarks, setCoverage } from "./coverage-marks";
import type { Marker } from "./fault-markers";
import { faultDecorations, setMarkers } from "./fault-decorations";
import type { EditedText, TextChange } from "../protocol/page-input";
import { textChanges } from "./text-changes";

/** Text put in by the page rather than typed: it does not turn the file into its UTF-8 text. */
const loaded = Annotation.define<boolean>();

/** The document of `lines`, as the editor would make it from their text. */
export function documentOf(lines: string[]): Text {
  return Text.of(lines);
}

/** The changes of this many versions are kept, for the engine's worker (see page-input). */
const loggedVersions = 256;
/**
 * A change that puts in more than this many UTF-16 units (a file opened, the example loaded)
 * is not kept: the worker is sent the text whole, as cheap as the change would be.
 */
const loggedUnits = 64 * 1024;
let editors = 0;

export class FileEditor {
  readonly view: EditorView;
  private readonly source = ++editors;
  private version = 0;
  /** The changes that made each of the last versions, in order, or null for one not kept. */
  private readonly log: (TextChange[] | null)[] = [];
  /** The version the first of them made. */
  private logStart = 1;
  /**
   * The document as one string, made again only once it has changed: a text of megabytes
   * takes a while to join.
   */
  private joined: { doc: Text; text: string } | null = null;

  /** `onChange` hears every change of the text, `typed` when it did not come from the page. */
  constructor(
    text: string,
    ariaLabel: string,
    checkText: CheckText,
    markers: Marker[],
    onChange: (typed: boolean) => void,
  ) {
    this.view = new EditorView({
      state: EditorState.create({
        doc: text,
        extensions: [
          faultDecorations(),
          lineNumbers(),
          coverageMarks(checkText),
          highlightActiveLineGutter(),
          highlightActiveLine(),
          highlightSpecialChars(),
          drawSelection(),
          history(),
          keymap.of([...defaultKeymap, ...historyKeymap]),
          EditorView.lineWrapping,
          EditorView.contentAttributes.of({ "aria-label": ariaLabel, lang: "ja" }),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            this.logChanges(update.changes);
            onChange(!update.transactions.some((t) => t.annotation(loaded)));
          }),
        ],
      }),
    });
    if (markers.length > 0) this.showMarkers(markers);
  }

  text(): string {
    const doc = this.view.state.doc;
    if (this.joined?.doc !== doc) this.joined = { doc, text: doc.toString() };
    return this.joined.text;
  }

  /** The lines of the text as it is now, without their line breaks, read when asked for. */
  lines(): () => Iterable<string> {
    const doc = this.view.state.doc;
    return () => doc.iterLines();
  }

  /** This version of the text, for the engine's worker. */
  content(): EditedText {
    const { source, version } = this;
    const doc = this.view.state.doc;
    return {
      source,
      version,
      text: () => (doc === this.view.state.doc ? this.text() : doc.toString()),
      changesSince: (base) => {
        if (base > version || base < this.logStart - 1) return null;
        const made = this.log.slice(base + 1 - this.logStart, version + 1 - this.logStart);
        return made.includes(null) ? null : (made as TextChange[][]).flat();
      },
    };
  }

  private logChanges(changes: ChangeSet): void {
    this.version++;
    let units = 0;
    changes.iterChanges((_fromA, _toA, _fromB, _toB, inserted) => (units += inserted.length));
    this.log.push(units <= loggedUnits ? textChanges(changes) : null);
    if (this.log.length > loggedVersions) {
      this.log.shift();
      this.logStart++;
    }
  }

  /**
   * Puts `text` in place of the editor's: as an edit the writer can undo, or as the page's
   * own loading, which is no edit.
   */
  replace(text: string | Text, how: "edit" | "load"): void {
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      ...(how === "load" ? { annotations: loaded.of(true) } : {}),
    });
  }

  showMarkers(markers: Marker[]): void {
    this.view.dispatch({ effects: setMarkers.of(markers) });
  }

  showCoverage(marks: CoverageMarks | null): void {
    this.view.dispatch({ effects: setCoverage.of(marks) });
  }

  /** Puts the cursor at the start of a 1-based line and brings it into view. */
  jumpTo(line: number): void {
    const doc = this.view.state.doc;
    const target = doc.line(Math.min(Math.max(line, 1), doc.lines));
    this.view.dispatch({
      selection: { anchor: target.from },
      effects: EditorView.scrollIntoView(target.from, { y: "center" }),
    });
    this.view.focus();
  }
}
