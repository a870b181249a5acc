import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { registerReset } from "./storeReset";

export type ResizablePane = "left" | "middle";

export const paneWidthLimits: Record<ResizablePane, { initial: number; min: number; max: number }> = {
  left: { initial: 244, min: 190, max: 360 },
  middle: { initial: 326, min: 260, max: 500 },
};

export function clampPaneWidth(pane: ResizablePane, width: number): number {
  const { min, max } = paneWidthLimits[pane];
  return Math.min(max, Math.max(min, width));
}

export type PaneWidths = Record<ResizablePane, number>;

const initialWidths: PaneWidths = { left: paneWidthLimits.left.initial, middle: paneWidthLimits.middle.initial };

export interface PaneWidthState {
  widths: PaneWidths;
  // Follows the pointer while a divider is dragged; nothing is saved until the drag ends.
  setWidth: (pane: ResizablePane, width: number) => void;
  rememberWidths: () => Promise<void>;
  restoreWidths: (stored: unknown) => void;
}

export const paneWidthStore = createStore<PaneWidthState>((set, get) => ({
  widths: initialWidths,
  setWidth: (pane, width) => set({ widths: { ...get().widths, [pane]: clampPaneWidth(pane, width) } }),
  rememberWidths: () => commandClient.saveAppConfig({ paneWidths: get().widths }).catch(() => undefined),
  restoreWidths(stored) {
    const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
    const widths = { ...initialWidths };
    for (const pane of Object.keys(widths) as ResizablePane[]) {
      const value = record[pane];
      if (typeof value === "number" && Number.isFinite(value)) widths[pane] = clampPaneWidth(pane, value);
    }
    set({ widths });
  },
}));

registerReset(() => paneWidthStore.setState({ widths: initialWidths }));
