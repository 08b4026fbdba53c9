// The faults of the last composition as the console program prints them, one block each; a
// block tied to an input file jumps to its line, and a fault a key caused also offers the
// key's own line.
import { type Fault, fileNames } from "sakubun-engine";
import { type InputName, inputFiles } from "../common/input-files";
import type { UiText } from "../common/ui-text";

/** The input files' names, in the order of their parts. */
export const inputNames: readonly InputName[] = inputFiles.map((part) => fileNames[part]);

export class FaultList {
  readonly element: HTMLElement;

  constructor(
    private readonly text: UiText,
    private readonly jump: (file: InputName, line: number) => void,
  ) {
    this.element = document.createElement("div");
    this.element.className = "fault-list";
    // It scrolls when the messages are many: reachable with Tab so that it can be scrolled.
    this.element.tabIndex = 0;
    this.element.setAttribute("role", "region");
    this.element.setAttribute("aria-label", text.faults);
  }

  show(faults: Fault[]): void {
    if (faults.length === 0) {
      const none = document.createElement("p");
      none.className = "no-faults";
      none.textContent = this.text.noFaults;
      this.element.replaceChildren(none);
      return;
    }
    this.element.replaceChildren(...faults.flatMap((fault) => this.entry(fault)));
  }

  private entry(fault: Fault): HTMLElement[] {
    const block = document.createElement("pre");
    block.className = `fault fault-${fault.severity}`;
    block.textContent = fault.text;
    if (inputNames.includes(fault.file) && fault.line > 0)
      this.jumpsTo(block, fault.file, fault.line);
    const related = fault.related;
    if (!related || !inputNames.includes(related.file)) return [block];
    // The key's line, where the fault is to be mended as often as on the line it met.
    const keyLine = document.createElement("div");
    keyLine.className = "fault-related";
    keyLine.textContent = this.text.keyDefinedAt(related.file, related.line);
    this.jumpsTo(keyLine, related.file, related.line);
    return [block, keyLine];
  }

  private jumpsTo(element: HTMLElement, file: InputName, line: number): void {
    element.classList.add("jumps");
    element.tabIndex = 0;
    element.setAttribute("role", "button");
    const go = () => this.jump(file, line);
    element.addEventListener("click", go);
    element.addEventListener("keydown", (event) => {
      // The key only moves the focus: left to go on, it would reach the editor and type there.
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      go();
    });
  }
}
