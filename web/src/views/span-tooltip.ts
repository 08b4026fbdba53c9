// What a highlighted piece of the composed text came from: the phrase key with the phrase drawn
// and where it is written, and the words in it likewise. Each place is a link into its editor.
import { fileNames, type PhraseTrace } from "sakubun-engine";
import type { InputName } from "../common/input-files";
import type { UiText } from "../common/ui-text";

export type Jump = (file: InputName, line: number) => void;

function place(file: InputName, line: number, jump: Jump): HTMLElement {
  const link = document.createElement("button");
  link.type = "button";
  link.className = "place";
  link.textContent = `${file}:${line}`;
  link.addEventListener("click", () => jump(file, line));
  return link;
}

function row(
  className: string,
  key: string,
  drawn: string,
  details: string,
  where: HTMLElement,
): HTMLElement {
  const element = document.createElement("div");
  element.className = className;
  const keyElement = document.createElement("code");
  keyElement.className = "key";
  keyElement.textContent = key;
  const drawnElement = document.createElement("span");
  drawnElement.className = "drawn";
  drawnElement.textContent = drawn;
  const detailsElement = document.createElement("span");
  detailsElement.className = "details";
  detailsElement.textContent = details;
  element.append(keyElement, " → ", drawnElement, detailsElement, where);
  return element;
}

/** The tooltip's content for a piece of phrase `phrase`, and for its word `word` if any. */
export function describeOrigin(
  phrase: PhraseTrace,
  word: number | null,
  text: UiText,
  jump: Jump,
): HTMLElement {
  const box = document.createElement("div");
  box.className = "origin";
  box.append(
    row(
      "origin-phrase",
      phrase.key,
      phrase.phrase,
      ` ${text.alternative} ${phrase.choice + 1} `,
      place(fileNames.phrases, phrase.line, jump),
    ),
  );
  phrase.words.forEach((drawn, index) => {
    const element = row(
      "origin-word",
      drawn.key,
      drawn.word,
      ` ${text.alternative} ${drawn.choice + 1} · ${drawn.places} ${text.places} `,
      place(fileNames.words, drawn.line, jump),
    );
    if (index === word) element.classList.add("current");
    box.append(element);
  });
  return box;
}
