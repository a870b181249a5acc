// Turns a click on a read-only rendering into the request that places the caret once editing starts.
import type { EnterEditRequest } from "./editorCommands";

const contextLength = 48;
const snippetLength = 80;

interface CaretPoint {
  node: Node;
  offset: number;
}

// WebKitGTK lacks caretPositionFromPoint; caretRangeFromPoint is the fallback it has.
function caretPointAt(document: Document, x: number, y: number): CaretPoint | null {
  const withPosition = document as Document & { caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null };
  const position = withPosition.caretPositionFromPoint?.(x, y);
  if (position) return { node: position.offsetNode, offset: position.offset };
  const range = document.caretRangeFromPoint?.(x, y);
  return range ? { node: range.startContainer, offset: range.startOffset } : null;
}

export function enterEditRequestFromClick(event: { clientX: number; clientY: number; target: EventTarget | null }): EnterEditRequest {
  const target = event.target instanceof Element ? event.target : null;
  const block = target?.closest("[data-qx-readonly-block]") ?? null;
  const area = target?.closest(".editor-document") ?? null;
  const request: EnterEditRequest = {
    clientX: event.clientX,
    clientY: event.clientY,
    textSnippet: block ? (block.getAttribute("data-qx-text") ?? (block.textContent ?? "").trim().slice(0, snippetLength)) : "",
  };
  if (block && area) request.viewportOffset = block.getBoundingClientRect().top - area.getBoundingClientRect().top;
  if (!block) return request;
  const caret = caretPointAt(block.ownerDocument, event.clientX, event.clientY);
  if (!caret || !block.contains(caret.node)) return request;
  const before = block.ownerDocument.createRange();
  before.setStart(block, 0);
  before.setEnd(caret.node, caret.offset);
  const textOffset = before.toString().length;
  const text = block.textContent ?? "";
  request.textOffset = textOffset;
  request.textBefore = text.slice(Math.max(0, textOffset - contextLength), textOffset);
  request.textAfter = text.slice(textOffset, textOffset + contextLength);
  return request;
}
