// The composed text, each piece coloured by the phrase key that wrote it and, inside a phrase,
// the words underlined. Hovering, tapping or focusing a piece shows where it came from;
// clicking it (or Enter) jumps to that line in its editor.
//
// A long text is drawn in chunks of lines, and only the chunks near the visible part hold
// their lines: a frame of twenty thousand lines, or ten compositions of it, costs the page
// about as much as a screenful.
//
// Ruby and emphasis dots are drawn from the notation in the text (or the notation raw), and the
// text is written horizontally or, in the reading view, vertically; each composition has its
// counts under it.
import { fileNames } from "sakubun-engine";
import { countsElement } from "./composition-counts";
import { drawLine } from "./notation-line";
import type { PageResult } from "../protocol/composed-text";
import { phraseColourClass, phraseColourRules } from "./span-colours";
import { describeOrigin, type Jump } from "./span-tooltip";
import { linePieces } from "./trace-spans";
import type { UiText } from "../common/ui-text";
import { yieldToPage } from "../common/yield-to-page";

export interface Composition {
  result: PageResult;
  label?: string;
}

/// Lines drawn or forgotten together.
const chunkLines = 50;
/// Up to this many lines are drawn at once, whatever is visible: small texts are drawn whole.
const eagerLines = 150;
/// The height of a line that does not wrap (.output's line-height), before one is measured.
const lineHeight = 32;

interface Chunk {
  element: HTMLElement;
  result: PageResult;
  first: number;
  end: number;
  drawn: boolean;
}

export class OutputView {
  readonly element: HTMLElement;
  readonly tooltip: HTMLElement;
  private readonly pieceOrigin = new WeakMap<HTMLElement, { result: PageResult; phrase: number; word: number | null }>();
  private readonly chunkOf = new Map<Element, Chunk>();
  private readonly observer: IntersectionObserver;
  private pinned: HTMLElement | null = null;
  private shownLines = 0;
  /// Goes up with every show(), so that what an earlier one still adds is dropped.
  private showings = 0;
  /// What show() was given last, to draw it again in another look.
  private lastShown: Parameters<OutputView["show"]> | null = null;
  /// Vertical writing (the reading view), and the ruby notation shown raw.
  private look = { vertical: false, raw: false };
  private hideTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly text: UiText,
    private readonly jump: Jump,
  ) {
    this.element = document.createElement("div");
    this.element.className = "output";
    // One tab stop for the whole text; the arrow keys then move from piece to piece.
    this.element.tabIndex = 0;
    this.element.setAttribute("role", "region");
    this.element.setAttribute("aria-label", text.composed);
    this.tooltip = document.createElement("div");
    this.tooltip.className = "tooltip";
    this.tooltip.hidden = true;
    this.tooltip.setAttribute("role", "tooltip");
    this.tooltip.id = "origin-tooltip";
    const colours = document.createElement("style");
    colours.textContent = phraseColourRules();
    document.head.append(colours);

    this.observer = new IntersectionObserver((entries) => this.onIntersect(entries), {
      root: this.element,
      rootMargin: "800px",
    });

    this.element.addEventListener("mouseover", (event) => {
      const piece = this.pieceAt(event.target);
      if (piece && !this.pinned) this.showTooltip(piece);
    });
    // The pointer may cross the gap between a piece and its tooltip to use the tooltip's links.
    this.element.addEventListener("mouseleave", () => this.hideSoon());
    this.tooltip.addEventListener("mouseenter", () => this.cancelHide());
    this.tooltip.addEventListener("mouseleave", () => this.hideSoon());
    this.element.addEventListener("click", (event) => {
      const piece = this.pieceAt(event.target);
      if (!piece) return this.unpin();
      this.choose(piece);
    });
    this.element.addEventListener("keydown", (event) => this.onKey(event));
    this.element.addEventListener("focusin", (event) => {
      const piece = this.pieceAt(event.target);
      if (piece) {
        this.pinned = piece;
        this.showTooltip(piece);
      }
    });
    document.addEventListener("keydown", (event) => {
      if (event.key === "Escape" && this.pinned) {
        const piece = this.pinned;
        this.unpin();
        if (this.element.contains(document.activeElement)) piece.focus();
      }
    });
    document.addEventListener("click", (event) => {
      const target = event.target instanceof Node ? event.target : null;
      if (this.pinned && !this.element.contains(target) && !this.tooltip.contains(target)) this.unpin();
    });
  }

  /// Shows the compositions; where there are several, each has a choice of being the one
  /// that is saved, `chosen` chosen first.
  show(compositions: Composition[], chosen = 0, onChoose: (index: number) => void = () => {}): void {
    this.lastShown = [compositions, chosen, onChoose];
    // Drawn again in another look, the choice made since stays.
    const choose = (index: number) => {
      this.lastShown = [compositions, index, onChoose];
      onChoose(index);
    };
    this.unpin();
    this.observer.disconnect();
    this.chunkOf.clear();
    const showing = ++this.showings;
    this.shownLines = compositions.reduce((sum, { result }) => sum + result.text.lineCount, 0);
    const long = this.shownLines > eagerLines;
    // Of a long text only the first chunk, the top shown at once: the observer draws the rest
    // as it comes near, in tasks of its own.
    let eagerLeft = long ? 1 : eagerLines;
    const block = ({ result, label }: Composition, index: number): HTMLElement => {
      const element = document.createElement("div");
      element.className = "composition";
      if (label) {
        const heading = document.createElement("h3");
        heading.textContent = label;
        if (compositions.length > 1) heading.append(this.choice(index, index === chosen, choose));
        element.append(heading);
      }
      // The first chunk of a long text holds a screenful, the least that shows it at once.
      const across = this.look.vertical ? this.element.clientWidth : this.element.clientHeight;
      const firstChunkLines = long && index === 0 ? Math.ceil((across || 600) / lineHeight) : chunkLines;
      for (let first = 0; first < result.text.lineCount; ) {
        const chunk: Chunk = {
          element: document.createElement("div"),
          result,
          first,
          end: Math.min(first + (first === 0 ? firstChunkLines : chunkLines), result.text.lineCount),
          drawn: false,
        };
        first = chunk.end;
        chunk.element.className = "chunk";
        if (eagerLeft > 0) {
          this.draw(chunk);
          eagerLeft -= chunk.end - chunk.first;
        } else {
          chunk.element.style.blockSize = `${this.estimatedHeight(chunk)}px`;
        }
        this.chunkOf.set(chunk.element, chunk);
        this.observer.observe(chunk.element);
        element.append(chunk.element);
      }
      element.append(countsElement(result, this.text));
      return element;
    };
    if (!long) {
      this.element.replaceChildren(...compositions.map(block));
      return;
    }
    // Ten compositions of a long text are thousands of chunks: those after the first follow
    // one a task, unless newer ones have come to be shown by then.
    this.element.replaceChildren(...compositions.slice(0, 1).map(block));
    void (async () => {
      for (let index = 1; index < compositions.length; index++) {
        await yieldToPage();
        if (showing !== this.showings) return;
        this.element.append(block(compositions[index], index));
      }
    })();
  }

  private choice(index: number, checked: boolean, onChoose: (index: number) => void): HTMLElement {
    const label = document.createElement("label");
    label.className = "save-choice";
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = "save-choice";
    radio.value = String(index);
    radio.checked = checked;
    radio.addEventListener("change", () => onChoose(index));
    label.append(radio, this.text.saveThisOne);
    return label;
  }

  /// Draws the text vertically or not, its ruby notation raw or not; the same compositions
  /// again if the look changed.
  setLook(vertical: boolean, raw: boolean): void {
    if (vertical === this.look.vertical && raw === this.look.raw) return;
    this.look = { vertical, raw };
    this.element.classList.toggle("vertical", vertical);
    if (this.lastShown) this.show(...this.lastShown);
  }

  /// Marks what is shown as the text of an earlier composition, kept while the files have a
  /// fault.
  setStale(stale: boolean): void {
    this.element.classList.toggle("stale", stale);
  }

  private onIntersect(entries: IntersectionObserverEntry[]): void {
    for (const entry of entries) {
      const chunk = this.chunkOf.get(entry.target);
      if (!chunk) continue;
      if (entry.isIntersecting && !chunk.drawn) this.draw(chunk);
      // A text drawn whole at once stays whole.
      else if (!entry.isIntersecting && chunk.drawn && this.shownLines > eagerLines && !chunk.element.contains(this.pinned)) {
        this.forget(chunk);
      }
    }
  }

  private draw(chunk: Chunk): void {
    const { result } = chunk;
    const rows: HTMLElement[] = [];
    const look = { raw: this.look.raw, upright: this.look.vertical };
    for (let lineIndex = chunk.first; lineIndex < chunk.end; lineIndex++) {
      const row = document.createElement("div");
      row.className = "line";
      const line = result.text.line(lineIndex);
      const body = line.endsWith("\n") ? line.slice(0, -1) : line;
      drawLine(row, body, linePieces(line, result.text.lineSpans(lineIndex)), look, (piece) => {
        const span = document.createElement("span");
        span.className = `piece phrase${piece.word === null ? "" : " word"} ${phraseColourClass(piece.phrase!)}`;
        span.tabIndex = -1;
        span.dataset.phrase = String(piece.phrase);
        span.dataset.key = result.trace.phrases[piece.phrase!].key;
        if (piece.word !== null) span.dataset.word = String(piece.word);
        this.pieceOrigin.set(span, { result, phrase: piece.phrase!, word: piece.word });
        return span;
      });
      rows.push(row);
    }
    chunk.element.replaceChildren(...rows);
    chunk.element.style.blockSize = "";
    chunk.drawn = true;
  }

  /// Gives a chunk's lines back, keeping its place at the height it had.
  private forget(chunk: Chunk): void {
    chunk.element.style.blockSize = `${this.look.vertical ? chunk.element.offsetWidth : chunk.element.offsetHeight}px`;
    chunk.element.replaceChildren();
    chunk.drawn = false;
  }

  /// A guess at a chunk's height before it is drawn: a line per line, and more for long lines
  /// that will wrap.
  private estimatedHeight(chunk: Chunk): number {
    const along = this.look.vertical ? this.element.clientHeight : this.element.clientWidth;
    const perRow = Math.max(10, Math.floor((along || 600) / 16));
    let rows = 0;
    for (let index = chunk.first; index < chunk.end; index++) {
      rows += Math.max(1, Math.ceil(chunk.result.text.lineLength(index) / perRow));
    }
    return rows * lineHeight;
  }

  private onKey(event: KeyboardEvent): void {
    const pieces = () => Array.from(this.element.querySelectorAll<HTMLElement>(".piece"));
    const current = this.pieceAt(event.target);
    if ((event.key === "Enter" || event.key === " ") && current) {
      event.preventDefault();
      this.choose(current);
      return;
    }
    // Across the columns of vertical writing, the next piece is to the left.
    const across = this.look.vertical ? -1 : 1;
    const step = { ArrowRight: across, ArrowDown: 1, ArrowLeft: -across, ArrowUp: -1 }[event.key];
    if (step === undefined && event.key !== "Home" && event.key !== "End") return;
    const all = pieces();
    if (all.length === 0) return;
    event.preventDefault();
    let next: HTMLElement;
    if (event.key === "Home") next = all[0];
    else if (event.key === "End") next = all[all.length - 1];
    else if (!current) next = step! > 0 ? all[0] : all[all.length - 1];
    else next = all[Math.min(all.length - 1, Math.max(0, all.indexOf(current) + step!))];
    next.focus();
    next.scrollIntoView({ block: "nearest", inline: "nearest" });
  }

  /// Pins a piece's tooltip and jumps to the line its text came from.
  private choose(piece: HTMLElement): void {
    this.pinned = piece;
    this.showTooltip(piece);
    const origin = this.pieceOrigin.get(piece)!;
    const phrase = origin.result.trace.phrases[origin.phrase];
    if (origin.word === null) this.jump(fileNames.phrases, phrase.line);
    else this.jump(fileNames.words, phrase.words[origin.word].line);
  }

  private pieceAt(target: EventTarget | null): HTMLElement | null {
    const element = target instanceof Element ? target.closest<HTMLElement>(".piece") : null;
    return element && this.element.contains(element) ? element : null;
  }

  private showTooltip(piece: HTMLElement): void {
    this.cancelHide();
    const origin = this.pieceOrigin.get(piece);
    if (!origin) return;
    const phrase = origin.result.trace.phrases[origin.phrase];
    this.tooltip.replaceChildren(describeOrigin(phrase, origin.word, this.text, this.jump));
    this.tooltip.hidden = false;
    piece.setAttribute("aria-describedby", this.tooltip.id);
    // Fixed, so that no scrolling panel clips it; just under the piece, so that the pointer
    // can reach it.
    const box = piece.getBoundingClientRect();
    const width = this.tooltip.offsetWidth;
    const height = this.tooltip.offsetHeight;
    const viewport = document.documentElement;
    const left = Math.max(8, Math.min(box.left, viewport.clientWidth - width - 8));
    const below = box.bottom + 2;
    const top = below + height > viewport.clientHeight && box.top - height - 2 > 0 ? box.top - height - 2 : below;
    this.tooltip.style.left = `${left}px`;
    this.tooltip.style.top = `${top}px`;
  }

  private hideSoon(): void {
    if (this.pinned) return;
    this.cancelHide();
    this.hideTimer = setTimeout(() => {
      this.hideTimer = null;
      if (!this.pinned) this.tooltip.hidden = true;
    }, 300);
  }

  private cancelHide(): void {
    if (this.hideTimer !== null) clearTimeout(this.hideTimer);
    this.hideTimer = null;
  }

  private unpin(): void {
    this.pinned = null;
    this.cancelHide();
    this.tooltip.hidden = true;
  }
}
