import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { registerReset } from "./storeReset";

export interface EditorLayout {
  fontSize: number;
  lineHeight: number;
  paragraphSpacing: number;
  letterSpacing: number;
  horizontalPadding: number;
  // The longest line of the paper in characters of the body size; 0 leaves it unlimited.
  lineWidth: number;
}

export const defaultEditorLayout: EditorLayout = {
  fontSize: 13,
  lineHeight: 0.6,
  paragraphSpacing: -2,
  letterSpacing: -0.2,
  horizontalPadding: 18,
  lineWidth: 46,
};

export const defaultLayoutDensity = "comfortable";

// Each field is taken only when the stored value is a finite number; anything else keeps the default.
export function editorLayoutFromSettings(stored: unknown): EditorLayout {
  const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const layout = { ...defaultEditorLayout };
  for (const key of Object.keys(layout) as (keyof EditorLayout)[]) {
    const value = record[key];
    if (typeof value === "number" && Number.isFinite(value)) layout[key] = value;
  }
  return layout;
}

export interface LayoutSettingsState {
  layoutDensity: string;
  customEditorLayout: EditorLayout;
  setLayoutDensity: (value: string) => void;
  setCustomEditorLayout: (partial: Partial<EditorLayout>) => void;
  initializeSettings: () => Promise<void>;
  saveCustomEditorLayoutAsDefault: () => Promise<void>;
}

export const layoutSettingsStore = createStore<LayoutSettingsState>((set, get) => ({
  layoutDensity: defaultLayoutDensity,
  customEditorLayout: defaultEditorLayout,
  setLayoutDensity: (value) => set({ layoutDensity: value }),
  setCustomEditorLayout: (partial) => set({ customEditorLayout: { ...get().customEditorLayout, ...partial } }),
  async initializeSettings() {
    try {
      const config = await commandClient.loadAppConfig();
      set({
        layoutDensity: typeof config.layoutDensity === "string" && config.layoutDensity ? config.layoutDensity : defaultLayoutDensity,
        customEditorLayout: editorLayoutFromSettings(config.customEditorLayout),
      });
    } catch {
      // The defaults stay in place.
    }
  },
  async saveCustomEditorLayoutAsDefault() {
    const { layoutDensity, customEditorLayout } = get();
    await commandClient.saveAppConfig({ layoutDensity, customEditorLayout });
  },
}));

registerReset(() =>
  layoutSettingsStore.setState({ layoutDensity: defaultLayoutDensity, customEditorLayout: defaultEditorLayout }),
);
