// Marks faults in an editor where the engine found them: the faulty character underlined and
// the message in a band under its line. The marks move with the text as it is edited until
// the next composition replaces them.
import {
  type Extension,
  Prec,
  RangeSetBuilder,
  StateEffect,
  StateField,
  type Text,
} from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView, WidgetType } from "@codemirror/view";
import type { Marker } from "./fault-markers";

export const setMarkers = StateEffect.define<Marker[]>();

/**
 * The UTF-16 offset of the `column`th character (1-based, in code points) of `text`;
 * past the end gives the end.
 */
export function offsetOfColumn(text: string, column: number): number {
  let offset = 0;
  for (let left = column - 1; left > 0 && offset < text.length; left--) {
    offset += (text.codePointAt(offset) ?? 0) > 0xffff ? 2 : 1;
  }
  return offset;
}

class MessageBand extends WidgetType {
  constructor(private readonly marker: Marker) {
    super();
  }
  eq(other: MessageBand): boolean {
    return (
      other.marker.message === this.marker.message && other.marker.heading === this.marker.heading
    );
  }
  toDOM(): HTMLElement {
    const band = document.createElement("div");
    band.className = `cm-fault-band cm-fault-${this.marker.severity}`;
    band.textContent = `${this.marker.heading}: ${this.marker.message}`;
    return band;
  }
}

function decorationsFor(doc: Text, markers: Marker[]): DecorationSet {
  const ranges: { from: number; to: number; decoration: Decoration }[] = [];
  for (const marker of markers) {
    if (marker.line < 1 || marker.line > doc.lines) continue;
    const line = doc.line(marker.line);
    const cls = `cm-fault cm-fault-${marker.severity}`;
    const attributes = {
      title: marker.message,
      "data-line": String(marker.line),
      "data-column": String(marker.column),
    };
    if (marker.column === 0) {
      if (line.length > 0)
        ranges.push({
          from: line.from,
          to: line.to,
          decoration: Decoration.mark({ class: cls, attributes }),
        });
    } else {
      const from = line.from + offsetOfColumn(line.text, marker.column);
      if (from < line.to) {
        const to = from + ((doc.sliceString(from, from + 2).codePointAt(0) ?? 0) > 0xffff ? 2 : 1);
        // A byte-order mark has no glyph to underline: it is drawn as "BOM", underlined.
        const decoration =
          doc.sliceString(from, to) === "\uFEFF"
            ? Decoration.replace({ widget: new MarkedGlyph(cls, attributes, "BOM") })
            : Decoration.mark({ class: cls, attributes });
        ranges.push({ from, to, decoration });
      } else {
        // A fault just past the end of the line (a missing character) gets a mark of its own.
        ranges.push({
          from: line.to,
          to: line.to,
          decoration: Decoration.widget({ widget: new MarkedGlyph(cls, attributes, " "), side: 1 }),
        });
      }
    }
    ranges.push(bandUnder(doc, line.number, marker));
  }
  ranges.sort((a, b) => a.from - b.from || a.decoration.startSide - b.decoration.startSide);
  const builder = new RangeSetBuilder<Decoration>();
  for (const range of ranges) builder.add(range.from, range.to, range.decoration);
  return builder.finish();
}

/**
 * The message's band under line `number`. It is placed before the next line, not after this
 * one: a block drawn after a line's end takes over that line's line break in the editor's
 * view, and typing at the end of the line then read the line without its break, joining the
 * next line onto it. Only the file's last line, with no break to lose, has its band after it.
 */
function bandUnder(
  doc: Text,
  number: number,
  marker: Marker,
): { from: number; to: number; decoration: Decoration } {
  const widget = new MessageBand(marker);
  if (number < doc.lines) {
    const next = doc.line(number + 1).from;
    return {
      from: next,
      to: next,
      decoration: Decoration.widget({ widget, block: true, side: -2 }),
    };
  }
  return {
    from: doc.length,
    to: doc.length,
    decoration: Decoration.widget({ widget, block: true, side: 2 }),
  };
}

/**
 * A marked place that has no character of its own to underline: the end of a line, or a
 * character drawn otherwise.
 */
class MarkedGlyph extends WidgetType {
  constructor(
    private readonly cls: string,
    private readonly attributes: Record<string, string>,
    private readonly glyph: string,
  ) {
    super();
  }
  eq(other: MarkedGlyph): boolean {
    return (
      other.cls === this.cls &&
      other.glyph === this.glyph &&
      other.attributes["title"] === this.attributes["title"]
    );
  }
  toDOM(): HTMLElement {
    const mark = document.createElement("span");
    mark.className = `${this.cls} cm-fault-glyph`;
    for (const [name, value] of Object.entries(this.attributes)) mark.setAttribute(name, value);
    mark.textContent = this.glyph;
    return mark;
  }
}

const markerField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(decorations, transaction) {
    decorations = decorations.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(setMarkers)) decorations = decorationsFor(transaction.state.doc, effect.value);
    }
    return decorations;
  },
  // Above the other decorations, so that a mark also wraps a character drawn as a widget,
  // such as a byte-order mark.
  provide: (field) => Prec.highest(EditorView.decorations.from(field)),
});

export function faultDecorations(): Extension {
  return markerField;
}
