// Where the plain-text editor's pieces are drawn: the text area over the ones it holds, the ones
// the view shows, a line brought into view. `drawn` is the element holding one block per piece.
import { pieceAt, pieceStarts, type TextPiece } from "./plainTextPieces";

const blockOf = (drawn: HTMLElement, index: number) => drawn.children[index] as HTMLElement;

// The text area over pieces [first, last) of the drawn text.
export function placeAreaOver(area: HTMLElement, drawn: HTMLElement, first: number, last: number): void {
  const top = blockOf(drawn, first).offsetTop;
  const lastBlock = blockOf(drawn, last - 1);
  area.style.top = `${top}px`;
  area.style.height = `${lastBlock.offsetTop + lastBlock.offsetHeight - top}px`;
}

// The first and the last piece the view shows.
export function piecesInView(view: HTMLElement, drawn: HTMLElement): [number, number] {
  const top = view.getBoundingClientRect().top - drawn.getBoundingClientRect().top;
  const pieceAtHeight = (y: number) => {
    let low = 0;
    let high = drawn.children.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (blockOf(drawn, middle).offsetTop <= y) low = middle;
      else high = middle - 1;
    }
    return low;
  };
  return [pieceAtHeight(top), pieceAtHeight(top + view.clientHeight)];
}

// Brings the line of `offset` into view when it is out of it.
export function revealOffset(view: HTMLElement, drawn: HTMLElement, pieces: readonly TextPiece[], offset: number): void {
  const starts = pieceStarts(pieces);
  const index = pieceAt(starts, offset);
  const block = blockOf(drawn, index);
  const text = pieces[index].text;
  const lineHeight = block.offsetHeight / text.split("\n").length;
  const line = text.slice(0, offset - starts[index]).split("\n").length - 1;
  const y = block.getBoundingClientRect().top + line * lineHeight;
  const box = view.getBoundingClientRect();
  if (y < box.top || y + lineHeight > box.bottom) view.scrollTop += y - box.top - view.clientHeight / 3;
}
