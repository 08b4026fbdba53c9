// The faults of the last composition as the console program prints them, one block each; a
// block tied to an input file jumps to its line.
import type { Fault } from "sakubun-engine";
import type { InputName } from "./editor-panel";
import type { UiText } from "./ui-text";

export const inputNames: readonly string[] = ["文字列.txt", "構文.txt", "構文２.txt"];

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

  show(faults: Fault[], diagnostics: string): void {
    if (diagnostics === "") {
      const none = document.createElement("p");
      none.className = "no-faults";
      none.textContent = this.text.noFaults;
      this.element.replaceChildren(none);
      return;
    }
    // The structured faults hold the same text as the diagnostics, in order; should they ever
    // not, the diagnostics are shown whole so that nothing the program said is lost.
    const whole = faults.map((fault) => fault.text).join("");
    const blocks = whole === diagnostics ? faults.map((fault) => this.block(fault)) : [this.plain(diagnostics)];
    this.element.replaceChildren(...blocks);
  }

  private block(fault: Fault): HTMLElement {
    const element = this.plain(fault.text);
    element.classList.add(`fault-${fault.severity}`);
    if (inputNames.includes(fault.file) && fault.line > 0) {
      element.classList.add("jumps");
      element.tabIndex = 0;
      const go = () => this.jump(fault.file as InputName, fault.line);
      element.addEventListener("click", go);
      element.setAttribute("role", "button");
      element.addEventListener("keydown", (event) => {
        // The key only moves the focus: left to go on, it would reach the editor and type there.
        if (event.key !== "Enter" && event.key !== " ") return;
        event.preventDefault();
        go();
      });
    }
    return element;
  }

  private plain(text: string): HTMLElement {
    const element = document.createElement("pre");
    element.className = "fault";
    element.textContent = text;
    return element;
  }
}
