// Where a composition's faults are marked in each file, as plain values: the editors turn them
// into underlines and bands (fault-decorations).
import type { ComposeResult } from "sakubun-engine";

export interface Marker {
  severity: "error" | "warning" | "note";
  line: number; // 1-based
  column: number; // 1-based, in characters (code points); 0 for the whole line
  message: string;
  heading: string; // the severity's word in the page's language, such as "error"
}

/**
 * The marks of the file named `file` for a composition's faults: each fault where it was
 * found, and a fault a key caused on another line on the key's whole line as well, the key
 * as a whole being at fault there.
 */
export function markersFor(
  file: string,
  { faults, severityWords }: Pick<ComposeResult, "faults" | "severityWords">,
): Marker[] {
  const markers: Marker[] = [];
  for (const { severity, line, column, message, related, file: faultFile } of faults) {
    const heading = severityWords[severity];
    if (faultFile === file && line > 0) markers.push({ severity, line, column, message, heading });
    if (related?.file === file)
      markers.push({ severity, line: related.line, column: 0, message, heading });
  }
  return markers;
}
