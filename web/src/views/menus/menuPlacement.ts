export const menuEdgeMargin = 8;

// Keeps a menu opened at (x, y) at least the margin away from every window edge.
export function placeMenu(
  x: number,
  y: number,
  menu: { width: number; height: number },
  viewport: { width: number; height: number },
): { x: number; y: number } {
  return {
    x: Math.max(menuEdgeMargin, Math.min(x, viewport.width - menu.width - menuEdgeMargin)),
    y: Math.max(menuEdgeMargin, Math.min(y, viewport.height - menu.height - menuEdgeMargin)),
  };
}
