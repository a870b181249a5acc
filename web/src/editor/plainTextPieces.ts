// The plain-text editor holds its text as pieces of a few hundred lines: the page draws each piece
// on its own, so an edit lays out one piece again, and the text area holds only the pieces near
// the view. The text is the pieces joined by line feeds.

export interface TextPiece {
  // Stays with a piece while its text does, so the page redraws only pieces that changed.
  id: number;
  text: string;
}

// A change of the text: `removed` from `start` on gave way to `inserted`.
export interface TextChange {
  start: number;
  removed: string;
  inserted: string;
}

export const linesPerPiece = 400;

let lastPieceId = 0;

export function splitIntoPieces(text: string, lines = linesPerPiece): TextPiece[] {
  const pieces: TextPiece[] = [];
  let start = 0;
  let count = 0;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) {
    count += 1;
    if (count < lines) continue;
    pieces.push({ id: ++lastPieceId, text: text.slice(start, at) });
    start = at + 1;
    count = 0;
  }
  pieces.push({ id: ++lastPieceId, text: text.slice(start) });
  return pieces;
}

export const joinPieces = (pieces: readonly TextPiece[]) => pieces.map((piece) => piece.text).join("\n");

// Where each piece starts in the joined text.
export function pieceStarts(pieces: readonly TextPiece[]): number[] {
  const starts: number[] = [];
  let at = 0;
  for (const piece of pieces) {
    starts.push(at);
    at += piece.text.length + 1;
  }
  return starts;
}

// The piece an offset lies in; an offset at a piece's end (before its line feed) is in that piece.
export function pieceAt(starts: readonly number[], offset: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The shortest change that turns `before` into `after`.
export function changeBetween(before: string, after: string): TextChange {
  let start = 0;
  const shorter = Math.min(before.length, after.length);
  while (start < shorter && before.charCodeAt(start) === after.charCodeAt(start)) start += 1;
  let end = 0;
  while (end < shorter - start && before.charCodeAt(before.length - 1 - end) === after.charCodeAt(after.length - 1 - end)) end += 1;
  return { start, removed: before.slice(start, before.length - end), inserted: after.slice(start, after.length - end) };
}

export const applyChange = (text: string, change: TextChange) =>
  text.slice(0, change.start) + change.inserted + text.slice(change.start + change.removed.length);

export interface SplicedPieces {
  pieces: TextPiece[];
  // Pieces [first, last) of the old list gave way to [first, first + count) of the new one.
  first: number;
  last: number;
  count: number;
}

// The change made in the pieces it touches; the others keep their ids.
export function splicePieces(pieces: readonly TextPiece[], change: TextChange): SplicedPieces {
  const starts = pieceStarts(pieces);
  const first = pieceAt(starts, change.start);
  const last = pieceAt(starts, change.start + change.removed.length) + 1;
  const touched = joinPieces(pieces.slice(first, last));
  const changed = applyChange(touched, { ...change, start: change.start - starts[first] });
  const replacement = splitIntoPieces(changed);
  return { pieces: [...pieces.slice(0, first), ...replacement, ...pieces.slice(last)], first, last, count: replacement.length };
}
