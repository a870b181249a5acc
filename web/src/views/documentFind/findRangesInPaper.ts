// Occurrences of a query in the rendered text of the open document, one text node at a time.

// Text the user does not read as the document: controls, the editor's menu, the find bar.
const skippedContainers = "button, input, textarea, select, .editor-context-menu, .document-find-bar";

export function findPaper(scope: ParentNode = document): HTMLElement | null {
  return scope.querySelector<HTMLElement>(".editor-document .paper");
}

// The lower-cased text with, for each of its positions, the position in the original text:
// locale lower-casing may change a text's length (a dotted capital I becomes two characters).
function lowerCasedWithOffsets(text: string): { lower: string; originalAt: (index: number) => number } {
  const lower = text.toLocaleLowerCase();
  if (lower.length === text.length) return { lower, originalAt: (index) => index };
  const offsets: number[] = [];
  let lowered = "";
  for (let at = 0; at < text.length; ) {
    const character = String.fromCodePoint(text.codePointAt(at)!);
    const piece = character.toLocaleLowerCase();
    for (let i = 0; i < piece.length; i += 1) offsets.push(at);
    lowered += piece;
    at += character.length;
  }
  offsets.push(text.length);
  return { lower: lowered, originalAt: (index) => offsets[index] };
}

// Not overlapping, left to right; an occurrence split across two text nodes is not found.
export function findRangesInPaper(query: string, scope: ParentNode = document): Range[] {
  const paper = findPaper(scope);
  const needle = query.trim().toLocaleLowerCase();
  if (!paper || !needle) return [];
  const ranges: Range[] = [];
  const walker = paper.ownerDocument.createTreeWalker(paper, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      !node.nodeValue?.trim() || node.parentElement?.closest(skippedContainers) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const { lower, originalAt } = lowerCasedWithOffsets(node.nodeValue!);
    for (let at = lower.indexOf(needle); at >= 0; at = lower.indexOf(needle, at + needle.length)) {
      const range = paper.ownerDocument.createRange();
      range.setStart(node, originalAt(at));
      range.setEnd(node, originalAt(at + needle.length));
      ranges.push(range);
    }
  }
  return ranges;
}
