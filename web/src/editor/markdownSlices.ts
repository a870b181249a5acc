// Cuts a Markdown text into runs of whole top-level blocks, so a long note can be parsed a run at
// a time and give the same document as parsed at once (the parser slows down more than linearly
// on long notes, and one long parse freezes the page). A cut goes only where no block can go on:
// before an unindented line after a blank line, that cannot continue a list, outside fenced code
// and outside the HTML blocks that may hold blank lines. A note with link reference or footnote
// definitions is never cut: those apply across the whole note.

const definitionLine = /^ {0,3}\[(?:[^\]\\\n]|\\.)+\]:/m;
const fenceOpening = /^ {0,3}(`{3,}(?!.*`)|~{3,})/;
const listMarker = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;

// HTML blocks that run past blank lines, each to its own closing text.
const htmlBlockEnds: ReadonlyArray<readonly [RegExp, RegExp]> = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[\s>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
  [/^ {0,3}<![A-Za-z]/, />/],
];

const isBlank = (line: string) => /^[ \t]*$/.test(line);

function closesFence(line: string, opening: string): boolean {
  const trimmed = line.replace(/^ {0,3}/, "").trimEnd();
  return trimmed.length >= opening.length && trimmed[0] === opening[0] && /^(`+|~+)$/.test(trimmed);
}

// The slices, joined, give back `text` exactly; each is at least `sliceChars` long except the last.
export function markdownSlices(text: string, sliceChars: number): string[] {
  if (text.length <= sliceChars || definitionLine.test(text)) return [text];
  const slices: string[] = [];
  let sliceStart = 0;
  let lineStart = 0;
  let previousBlank = false;
  let fence: string | null = null;
  let htmlEnd: RegExp | null = null;
  while (lineStart < text.length) {
    const newline = text.indexOf("\n", lineStart);
    const lineEnd = newline < 0 ? text.length : newline;
    const line = text.slice(lineStart, lineEnd);
    if (fence !== null) {
      if (closesFence(line, fence)) fence = null;
    } else if (htmlEnd !== null) {
      if (htmlEnd.test(line)) htmlEnd = null;
    } else {
      const cuttable = previousBlank && !isBlank(line) && !/^\s/.test(line) && !listMarker.test(line);
      if (cuttable && lineStart - sliceStart >= sliceChars) {
        slices.push(text.slice(sliceStart, lineStart));
        sliceStart = lineStart;
      }
      fence = fenceOpening.exec(line)?.[1] ?? null;
      const html = fence === null ? htmlBlockEnds.find(([start]) => start.test(line)) : undefined;
      if (html && !html[1].test(line.replace(html[0], ""))) htmlEnd = html[1];
    }
    previousBlank = isBlank(line);
    lineStart = lineEnd + 1;
  }
  slices.push(text.slice(sliceStart));
  return slices;
}
