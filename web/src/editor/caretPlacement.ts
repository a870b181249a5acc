// Where the caret goes when a click on the read-only rendering started editing.
import type { EnterEditRequest } from "./editorCommands";

export interface PositionMapper {
  posAtDOM: (node: Node, offset: number) => number;
  posAtCoords: (coords: { left: number; top: number }) => { pos: number } | null;
}

const blockSelector = "h1, h2, h3, h4, h5, h6, p, li, blockquote, pre, td, th";

// The character offset within a block's text that the request's surrounding text points at.
export function offsetInBlockText(text: string, before?: string, after?: string): number | null {
  if (before && after) {
    const both = text.indexOf(before + after);
    if (both >= 0) return both + before.length;
  }
  if (after) {
    const found = text.indexOf(after);
    if (found >= 0) return found;
  }
  if (before) {
    const found = text.indexOf(before);
    if (found >= 0) return found + before.length;
  }
  return null;
}

// Walks the block's text nodes in order to the node and offset holding the character offset.
export function textPointAt(block: Element, offset: number): { node: Text; offset: number } | null {
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  let remaining = offset;
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const length = node.data.length;
    if (remaining <= length) return { node, offset: remaining };
    remaining -= length;
    last = node;
  }
  return last && remaining === 0 ? { node: last, offset: last.data.length } : null;
}

function positionFromText(root: Element, view: PositionMapper, request: EnterEditRequest): number | null {
  for (const block of root.querySelectorAll(blockSelector)) {
    const offset = offsetInBlockText(block.textContent ?? "", request.textBefore, request.textAfter);
    if (offset === null) continue;
    const point = textPointAt(block, offset);
    if (!point) continue;
    try {
      return view.posAtDOM(point.node, point.offset);
    } catch {
      // A text node outside the document's content (a widget): try the next block.
    }
  }
  return null;
}

export function caretPositionForRequest(root: Element, view: PositionMapper, request: EnterEditRequest): number | null {
  const fromText = request.textBefore || request.textAfter ? positionFromText(root, view, request) : null;
  if (fromText !== null) return fromText;
  return view.posAtCoords({ left: request.clientX, top: request.clientY })?.pos ?? null;
}

// WebKit sometimes leaves the caret unpainted after a programmatic focus: re-adding the class
// that defines the caret colour on the next two frames makes it draw again.
export function repaintCaret(host: HTMLElement): void {
  // A read-only editor shows no caret, and the forced layout costs much on a long note.
  if (host.classList.contains("is-readonly")) return;
  const repaint = () => {
    host.classList.remove("is-caret-repaint");
    void host.offsetHeight;
    host.classList.add("is-caret-repaint");
  };
  requestAnimationFrame(() => {
    repaint();
    requestAnimationFrame(repaint);
  });
}
