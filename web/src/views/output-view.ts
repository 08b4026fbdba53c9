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

/**
 * Lines drawn or forgotten together: this many, or fewer where they are long, so that a chunk
 * holds about `chunkUnits` UTF-16 units at most (and a line at least). Laying out what one
 * chunk holds is the page's longest task as the text scrolls, above all written vertically.
 */
const chunkLines = 50;
const chunkUnits = 1500;
/**
 * Chunks whose elements are made together, as their group comes near: a text of twenty
 * megabytes is thousands of chunks, too many elements to make, lay out and watch at once.
 */
const groupChunks = 40;
/** Up to this many lines are drawn at once, whatever is visible: small texts are drawn whole. */
const eagerLines = 150;
/** The height of a line that does not wrap (.output's line-height), before one is measured. */
const lineHeight = 32;

interface Chunk {
  /** Made once the chunk's group comes near. */
  element: HTMLElement | null;
  result: PageResult;
  first: number;
  end: number;
  drawn: boolean;
}

type MadeChunk = Chunk & { element: HTMLElement };

export class OutputView {
  readonly element: HTMLElement;
  readonly tooltip: HTMLElement;
  private readonly pieceOrigin = new WeakMap<
    HTMLElement,
    { result: PageResult; phrase: number; word: number | null }
  >();
  private readonly chunkOf = new Map<Element, MadeChunk>();
  /** The chunks that an element stands in for until they come near. */
  private readonly groupOf = new Map<Element, { chunks: Chunk[]; along: number }>();
  private readonly observer: IntersectionObserver;
  private pinned: HTMLElement | null = null;
  private shownLines = 0;
  /** Goes up with every show(), so that what an earlier one still adds is dropped. */
  private showings = 0;
  /** What show() was given last, to draw it again in another look. */
  private lastShown: Parameters<OutputView["show"]> | null = null;
  /** Vertical writing (the reading view), and the ruby notation shown raw. */
  private look = { vertical: false, raw: false };
  private hideTimer: ReturnType<typeof setTimeout> | null = null;
  /**
   * The view's size as last laid out, told by a ResizeObserver: read from the element, after a
   * change of look, it would first lay out the text shown before in the new look.
   */
  private viewSize = { width: 0, height: 0 };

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

    new ResizeObserver(([entry]) => {
      this.viewSize = { width: entry.contentRect.width, height: entry.contentRect.height };
    }).observe(this.element);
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
      if (this.pinned && !this.element.contains(target) && !this.tooltip.contains(target))
        this.unpin();
    });
  }

  /**
   * Shows the compositions; where there are several, each has a choice of being the one
   * that is saved, `chosen` chosen first.
   */
  show(
    compositions: Composition[],
    chosen = 0,
    onChoose: (index: number) => void = () => {},
  ): void {
    this.lastShown = [compositions, chosen, onChoose];
    // Drawn again in another look, the choice made since stays.
    const choose = (index: number) => {
      this.lastShown = [compositions, index, onChoose];
      onChoose(index);
    };
    this.unpin();
    this.observer.disconnect();
    this.chunkOf.clear();
    this.groupOf.clear();
    const showing = ++this.showings;
    this.shownLines = compositions.reduce((sum, { result }) => sum + result.text.lineCount, 0);
    const long = this.shownLines > eagerLines;
    // Of a long text only the first chunk, the top shown at once: the observer draws the rest
    // as it comes near, in tasks of its own.
    let eagerLeft = long ? 1 : eagerLines;
    const { width, height } = this.viewSize;
    const size = this.look.vertical
      ? { across: width, along: height }
      : { across: height, along: width };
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
      const firstChunkLines =
        long && index === 0 ? Math.ceil((size.across || 600) / lineHeight) : chunkLines;
      const length = (line: number) => result.text.lineLength(line);
      const chunks: Chunk[] = [];
      for (let first = 0; first < result.text.lineCount;) {
        const most = Math.min(
          first + (first === 0 ? firstChunkLines : chunkLines),
          result.text.lineCount,
        );
        let end = first + 1;
        for (let units = length(first); end < most && units + length(end) <= chunkUnits; end++)
          units += length(end);
        chunks.push({ element: null, result, first, end, drawn: false });
        first = end;
      }
      for (let at = 0; at < chunks.length; at += groupChunks) {
        const group = chunks.slice(at, at + groupChunks);
        if (at > 0) {
          element.append(this.groupStandIn(group, size.along));
          continue;
        }
        for (const chunk of group) {
          const made = this.chunkElement(chunk, size.along, eagerLeft > 0);
          if (chunk.drawn) eagerLeft -= chunk.end - chunk.first;
          element.append(made);
        }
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

  /**
   * Draws the text vertically or not, its ruby notation raw or not; the same compositions
   * again if the look changed.
   */
  setLook(vertical: boolean, raw: boolean): void {
    if (vertical === this.look.vertical && raw === this.look.raw) return;
    this.look = { vertical, raw };
    this.element.classList.toggle("vertical", vertical);
    if (this.lastShown) this.show(...this.lastShown);
  }

  /**
   * Marks what is shown as the text of an earlier composition, kept while the files have a
   * fault.
   */
  setStale(stale: boolean): void {
    this.element.classList.toggle("stale", stale);
  }

  /** The element of a chunk, drawn or at its estimated size, and watched. */
  private chunkElement(chunk: Chunk, along: number, drawn: boolean): HTMLElement {
    const element = document.createElement("div");
    element.className = "chunk";
    chunk.element = element;
    if (drawn) this.draw(chunk as MadeChunk);
    else element.style.blockSize = `${this.estimatedHeight(chunk, along)}px`;
    this.chunkOf.set(element, chunk as MadeChunk);
    this.observer.observe(element);
    return element;
  }

  /**
   * An element of the size the chunks of a group are estimated to take, watched: as it comes
   * near, the chunks take its place.
   */
  private groupStandIn(chunks: Chunk[], along: number): HTMLElement {
    const element = document.createElement("div");
    element.className = "chunk-group";
    element.style.blockSize = `${chunks.reduce((sum, chunk) => sum + this.estimatedHeight(chunk, along), 0)}px`;
    this.groupOf.set(element, { chunks, along });
    this.observer.observe(element);
    return element;
  }

  private onIntersect(entries: IntersectionObserverEntry[]): void {
    const toDraw: MadeChunk[] = [];
    const toForget: MadeChunk[] = [];
    for (const entry of entries) {
      const group = this.groupOf.get(entry.target);
      if (group && entry.isIntersecting) {
        // The chunks' elements are watched from now on; those near are drawn as the observer
        // tells of them.
        this.groupOf.delete(entry.target);
        this.observer.unobserve(entry.target);
        entry.target.replaceWith(
          ...group.chunks.map((chunk) => this.chunkElement(chunk, group.along, false)),
        );
        continue;
      }
      const chunk = this.chunkOf.get(entry.target);
      if (!chunk) continue;
      if (entry.isIntersecting && !chunk.drawn) toDraw.push(chunk);
      // A text drawn whole at once stays whole.
      else if (
        !entry.isIntersecting &&
        chunk.drawn &&
        this.shownLines > eagerLines &&
        !chunk.element.contains(this.pinned)
      ) {
        toForget.push(chunk);
      }
    }
    // Every size is read before anything changes: a size read after a change lays the page out
    // again.
    const sizes = toForget.map((chunk) =>
      this.look.vertical ? chunk.element.offsetWidth : chunk.element.offsetHeight,
    );
    toForget.forEach((chunk, index) => this.forget(chunk, sizes[index]));
    for (const chunk of toDraw) this.draw(chunk);
  }

  private draw(chunk: MadeChunk): void {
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

  /** Gives a chunk's lines back, keeping its place at the size it had. */
  private forget(chunk: MadeChunk, size: number): void {
    chunk.element.style.blockSize = `${size}px`;
    chunk.element.replaceChildren();
    chunk.drawn = false;
  }

  /**
   * A guess at a chunk's height before it is drawn: a line per line, and more for long lines
   * that will wrap.
   */
  private estimatedHeight(chunk: Chunk, along: number): number {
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

  /** Pins a piece's tooltip and jumps to the line its text came from. */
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
    const top =
      below + height > viewport.clientHeight && box.top - height - 2 > 0
        ? box.top - height - 2
        : below;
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
