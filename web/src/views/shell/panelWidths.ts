export type ResizablePane = "left" | "middle";

export const paneWidthLimits: Record<ResizablePane, { initial: number; min: number; max: number }> = {
  left: { initial: 244, min: 190, max: 360 },
  middle: { initial: 326, min: 260, max: 500 },
};

export function clampPaneWidth(pane: ResizablePane, width: number): number {
  const { min, max } = paneWidthLimits[pane];
  return Math.min(max, Math.max(min, width));
}
