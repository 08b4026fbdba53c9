// Calm background colours for the phrase keys, told apart by hue; a phrase key keeps its colour
// for as long as it keeps its place in the phrase file.
const hues = [205, 140, 30, 280, 350, 95, 180, 55, 240, 0, 310, 120];

export function phraseColour(phraseIndex: number): { background: string; border: string } {
  const hue = hues[phraseIndex % hues.length];
  const round = Math.floor(phraseIndex / hues.length);
  const lightness = 92 - (round % 3) * 5;
  return { background: `hsl(${hue} 70% ${lightness}%)`, border: `hsl(${hue} 45% 55%)` };
}

/** The colours repeat after this many phrase keys: each hue in three lightnesses. */
const colourCount = hues.length * 3;

/** The class that gives a phrase key's pieces its colours (see phraseColourRules). */
export function phraseColourClass(phraseIndex: number): string {
  return `phrase-colour-${phraseIndex % colourCount}`;
}

/**
 * The rules of those classes, for one style sheet: pieces of a colour then share one style,
 * where colours set on each piece give each its own to compute, a cost that shows once a
 * screenful of a long text is drawn at once.
 */
export function phraseColourRules(): string {
  return Array.from({ length: colourCount }, (_, index) => {
    const { background, border } = phraseColour(index);
    return `.${phraseColourClass(index)} { --phrase-background: ${background}; --phrase-border: ${border}; }`;
  }).join("\n");
}
