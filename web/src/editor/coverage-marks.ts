// Shows in an editor what its definition lines did across the compositions of a check: a count
// in a gutter beside each line, and the keys that matched in none and the alternatives never
// used dimmed, with the reason on hover. The marks belong to the text they were made for: the
// next edit takes them away.
import {
  type Extension,
  RangeSet,
  RangeSetBuilder,
  StateEffect,
  StateField,
} from "@codemirror/state";
import { Decoration, type DecorationSet, EditorView, GutterMarker, gutter } from "@codemirror/view";
import type { DefinitionUse } from "sakubun-engine";
import type { CheckText } from "../common/check-text";

export interface CoverageMarks {
  definitions: DefinitionUse[]; // this editor's lines only
  compositions: number;
}

export const setCoverage = StateEffect.define<CoverageMarks | null>();

class CountMarker extends GutterMarker {
  constructor(
    private readonly count: string,
    private readonly title: string,
    private readonly unused: boolean,
  ) {
    super();
  }
  eq(other: CountMarker): boolean {
    return other.count === this.count && other.title === this.title && other.unused === this.unused;
  }
  toDOM(): Node {
    const marker = document.createElement("span");
    marker.className = this.unused ? "cm-coverage-count cm-coverage-none" : "cm-coverage-count";
    marker.textContent = this.count;
    marker.title = this.title;
    return marker;
  }
}

interface Shown {
  decorations: DecorationSet;
  gutter: RangeSet<GutterMarker>;
}

const nothingShown: Shown = { decorations: Decoration.none, gutter: RangeSet.empty };

function marksFor(view: EditorView["state"], marks: CoverageMarks, text: CheckText): Shown {
  const doc = view.doc;
  const decorations = new RangeSetBuilder<Decoration>();
  const counts = new RangeSetBuilder<GutterMarker>();
  const of = marks.compositions;
  for (const use of [...marks.definitions].sort((a, b) => a.line - b.line)) {
    if (use.line > doc.lines) continue;
    const line = doc.line(use.line);
    const unused = use.compositions === 0;
    const why =
      use.replacedBy !== null
        ? text.replacedBy(use.replacedBy)
        : unused
          ? text.matchedInNone(of)
          : text.matchedIn(use.compositions, of, use.matches);
    counts.add(
      line.from,
      line.from,
      new CountMarker(use.replacedBy !== null ? "—" : String(use.compositions), why, unused),
    );
    if (unused) {
      decorations.add(
        line.from,
        line.from,
        Decoration.line({ class: "cm-coverage-unused-line", attributes: { title: why } }),
      );
      continue;
    }
    for (const alternative of use.alternatives) {
      const from = line.from + alternative.from;
      const to = line.from + alternative.to;
      if (to > line.to) continue;
      const reason =
        alternative.drawn === 0
          ? text.neverDrawn(of)
          : alternative.used === 0
            ? text.drawnNotUsed(alternative.drawn, of)
            : text.drawnUsed(alternative.drawn, alternative.used, of);
      const cls = alternative.used === 0 ? "cm-coverage-unused" : "cm-coverage-used";
      // An empty alternative has no text to dim, and nothing is drawn into the text.
      if (from === to) continue;
      decorations.add(from, to, Decoration.mark({ class: cls, attributes: { title: reason } }));
    }
  }
  return { decorations: decorations.finish(), gutter: counts.finish() };
}

export function coverageMarks(text: CheckText): Extension {
  const field = StateField.define<Shown>({
    create: () => nothingShown,
    update(shown, transaction) {
      for (const effect of transaction.effects) {
        if (effect.is(setCoverage))
          return effect.value ? marksFor(transaction.state, effect.value, text) : nothingShown;
      }
      // What was counted was the text before this edit.
      return transaction.docChanged ? nothingShown : shown;
    },
    provide: (f) => EditorView.decorations.from(f, (shown) => shown.decorations),
  });
  return [
    field,
    gutter({
      class: "cm-coverage-gutter",
      markers: (view) => view.state.field(field).gutter,
    }),
  ];
}
