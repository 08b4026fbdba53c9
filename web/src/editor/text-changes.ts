// An editor's change set in the page's own terms (TextChange), which the worker applies to the
// text it holds.
import type { ChangeSet } from "@codemirror/state";
import type { TextChange } from "../protocol/page-input";

/**
 * An editor's change set as changes applied in turn: from the last to the first, so that each
 * applies where the change set says.
 */
export function textChanges(changes: ChangeSet): TextChange[] {
  const made: TextChange[] = [];
  changes.iterChanges((from, to, _fromB, _toB, inserted) =>
    made.push({ from, to, insert: inserted.toString() }),
  );
  return made.reverse();
}
