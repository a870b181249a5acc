// Painting the find results with the web view's named highlights, where it offers them.

export const allMatchesHighlight = "quillora-search";
export const currentMatchHighlight = "quillora-search-current";

// The place of the current match: this share of the visible height below the area's top.
const currentMatchViewShare = 0.35;

function highlightRegistry(): HighlightRegistry | null {
  return typeof CSS !== "undefined" && CSS.highlights && typeof Highlight === "function" ? CSS.highlights : null;
}

export function clearFindHighlights(): void {
  const registry = highlightRegistry();
  registry?.delete(allMatchesHighlight);
  registry?.delete(currentMatchHighlight);
}

// Without the registry nothing is painted; the count still works.
export function paintFindHighlights(ranges: readonly Range[], current: number): void {
  clearFindHighlights();
  const registry = highlightRegistry();
  if (!registry || ranges.length === 0) return;
  registry.set(allMatchesHighlight, new Highlight(...ranges));
  registry.set(currentMatchHighlight, new Highlight(ranges[current]));
}

export function scrollMatchIntoPlace(area: HTMLElement, range: Range): void {
  const match = range.getBoundingClientRect();
  if (match.width === 0 && match.height === 0) return;
  const top = area.scrollTop + match.top - area.getBoundingClientRect().top - area.clientHeight * currentMatchViewShare;
  area.scrollTo({ top: Math.max(0, top), behavior: "smooth" });
}
