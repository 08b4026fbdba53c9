// The composed text, each piece coloured by the phrase key that wrote it and, inside a phrase,
// the words underlined. Hovering or tapping a piece shows where it came from; clicking it jumps
// to that line in its editor.
import type { ComposeResult } from "sakubun-engine";
import { phraseColour } from "./span-colours";
import { describeOrigin, type Jump } from "./span-tooltip";
import { linePieces } from "./trace-spans";
import type { UiText } from "./ui-text";

export interface Composition {
  result: ComposeResult;
  label?: string;
}

export class OutputView {
  readonly element: HTMLElement;
  private readonly tooltip: HTMLElement;
  private readonly pieceOrigin = new WeakMap<HTMLElement, { result: ComposeResult; phrase: number; word: number | null }>();
  private pinned: HTMLElement | null = null;

  constructor(
    private readonly text: UiText,
    private readonly jump: Jump,
  ) {
    this.element = document.createElement("div");
    this.element.className = "output";
    this.tooltip = document.createElement("div");
    this.tooltip.className = "tooltip";
    this.tooltip.hidden = true;
    this.tooltip.setAttribute("role", "tooltip");
    document.body.append(this.tooltip);

    this.element.addEventListener("mouseover", (event) => {
      const piece = this.pieceAt(event.target);
      if (piece && !this.pinned) this.showTooltip(piece);
    });
    this.element.addEventListener("mouseleave", () => {
      if (!this.pinned) this.hideTooltip();
    });
    this.element.addEventListener("click", (event) => {
      const piece = this.pieceAt(event.target);
      if (!piece) return this.unpin();
      this.pinned = piece;
      this.showTooltip(piece);
      const origin = this.pieceOrigin.get(piece)!;
      const phrase = origin.result.trace.phrases[origin.phrase];
      if (origin.word === null) this.jump("構文.txt", phrase.line);
      else this.jump("文字列.txt", phrase.words[origin.word].line);
    });
    document.addEventListener("keydown", (event) => {
      if (event.key === "Escape") this.unpin();
    });
    document.addEventListener("click", (event) => {
      const target = event.target instanceof Node ? event.target : null;
      if (this.pinned && !this.element.contains(target) && !this.tooltip.contains(target)) this.unpin();
    });
  }

  show(compositions: Composition[]): void {
    this.unpin();
    this.hideTooltip();
    const blocks = compositions.map((composition) => this.renderComposition(composition));
    this.element.replaceChildren(...blocks);
  }

  private renderComposition({ result, label }: Composition): HTMLElement {
    const block = document.createElement("div");
    block.className = "composition";
    if (label) {
      const heading = document.createElement("h3");
      heading.textContent = label;
      block.append(heading);
    }
    result.lines.forEach((line, lineIndex) => {
      const row = document.createElement("div");
      row.className = "line";
      for (const piece of linePieces(line, result.trace.lines[lineIndex])) {
        if (piece.phrase === null) {
          row.append(piece.text);
          continue;
        }
        const span = document.createElement("span");
        span.className = piece.word === null ? "piece phrase" : "piece phrase word";
        span.textContent = piece.text;
        span.dataset.phrase = String(piece.phrase);
        span.dataset.key = result.trace.phrases[piece.phrase].key;
        if (piece.word !== null) span.dataset.word = String(piece.word);
        const colour = phraseColour(piece.phrase);
        span.style.setProperty("--phrase-background", colour.background);
        span.style.setProperty("--phrase-border", colour.border);
        this.pieceOrigin.set(span, { result, phrase: piece.phrase, word: piece.word });
        row.append(span);
      }
      block.append(row);
    });
    return block;
  }

  private pieceAt(target: EventTarget | null): HTMLElement | null {
    const element = target instanceof Element ? target.closest<HTMLElement>(".piece") : null;
    return element && this.element.contains(element) ? element : null;
  }

  private showTooltip(piece: HTMLElement): void {
    const origin = this.pieceOrigin.get(piece);
    if (!origin) return;
    const phrase = origin.result.trace.phrases[origin.phrase];
    this.tooltip.replaceChildren(describeOrigin(phrase, origin.word, this.text, this.jump));
    this.tooltip.hidden = false;
    const box = piece.getBoundingClientRect();
    const width = this.tooltip.offsetWidth;
    const left = Math.max(8, Math.min(box.left + window.scrollX, window.scrollX + document.documentElement.clientWidth - width - 8));
    this.tooltip.style.left = `${left}px`;
    this.tooltip.style.top = `${box.bottom + window.scrollY + 6}px`;
  }

  private hideTooltip(): void {
    this.tooltip.hidden = true;
  }

  private unpin(): void {
    this.pinned = null;
    this.hideTooltip();
  }
}
