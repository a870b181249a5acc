// Heading words without their decoration, and heading levels implied by font sizes.

const isBlank = (ch: string): boolean => ch === " " || ch === "\t";

function countRun(text: string, ch: string, from: number, step: 1 | -1): number {
  let n = 0;
  for (let i = from; i >= 0 && i < text.length && text[i] === ch; i += step) n++;
  return n;
}

/** "## Title" → "Title": a run of 1 to 6 "#" and the blanks after it. */
function dropLeadingHashes(text: string): string {
  const hashes = countRun(text, "#", 0, 1);
  if (hashes < 1 || hashes > 6 || !isBlank(text[hashes] ?? "")) return text;
  return text.slice(hashes).trimStart();
}

/** "Title ##" → "Title". A blank must come first, so "C#" keeps its "#". */
function dropTrailingHashes(text: string): string {
  const hashes = countRun(text, "#", text.length - 1, -1);
  const before = text.length - hashes - 1;
  if (hashes < 1 || hashes > 6 || !isBlank(text[before] ?? "")) return text;
  return text.slice(0, before).trimEnd();
}

/**
 * "**Title**" → "Title" for a mark repeated 1 to maxRepeat times on both sides.
 * The inner text must not hold the mark itself: "**a** and **b**" is two
 * emphasised parts, not one.
 */
function unwrapMark(text: string, ch: string, minRepeat: number, maxRepeat: number): string {
  const repeat = Math.min(countRun(text, ch, 0, 1), countRun(text, ch, text.length - 1, -1), maxRepeat);
  if (repeat < minRepeat || text.length <= 2 * repeat) return text;
  const mark = ch.repeat(repeat);
  const inner = text.slice(repeat, text.length - repeat);
  return inner.includes(mark) ? text : inner;
}

function cleanOnce(text: string): string {
  let next = dropLeadingHashes(text);
  next = dropTrailingHashes(next);
  next = unwrapMark(next, "*", 1, 3);
  next = unwrapMark(next, "_", 1, 3);
  next = unwrapMark(next, "~", 2, 2);
  return next.trim();
}

export function cleanHeadingText(text: string): { text: string; changed: boolean } {
  const start = text.trim();
  let current = start;
  for (let pass = 0; pass < 4; pass++) {
    const next = cleanOnce(current);
    if (next === current) break;
    current = next;
  }
  return { text: current, changed: current !== start };
}

const fontSizePx = /font-size[ \t]*:[ \t]*(\d+(?:\.\d+)?|\.\d+)[ \t]*px/i;

/** The heading level for a style's first font size in pixels; undefined without one. */
export function fontSizeHeadingLevel(style: string): number | undefined {
  const match = fontSizePx.exec(style);
  if (!match) return undefined;
  const size = Number(match[1]);
  if (size >= 24) return 1;
  if (size >= 20) return 2;
  if (size >= 16) return 3;
  if (size >= 13) return 4;
  return 6;
}
