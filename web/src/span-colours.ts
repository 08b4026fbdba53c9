// Calm background colours for the phrase keys, told apart by hue; a phrase key keeps its colour
// for as long as it keeps its place in the phrase file.
const hues = [205, 140, 30, 280, 350, 95, 180, 55, 240, 0, 310, 120];

export function phraseColour(phraseIndex: number): { background: string; border: string } {
  const hue = hues[phraseIndex % hues.length];
  const round = Math.floor(phraseIndex / hues.length);
  const lightness = 92 - (round % 3) * 5;
  return { background: `hsl(${hue} 70% ${lightness}%)`, border: `hsl(${hue} 45% 55%)` };
}
