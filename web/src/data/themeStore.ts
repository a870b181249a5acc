import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { registerReset } from "./storeReset";

// The paper of the editor pane, remembered in the settings as `editorTheme`.
export const paperThemeIds = ["paper-white", "paper-yellow", "paper-gray"] as const;
export type PaperTheme = (typeof paperThemeIds)[number];

export interface ThemeState {
  theme: PaperTheme;
  setTheme: (theme: PaperTheme) => void;
  restoreTheme: (stored: unknown) => void;
}

export const initialTheme: PaperTheme = "paper-white";

const isPaperTheme = (value: unknown): value is PaperTheme => paperThemeIds.includes(value as PaperTheme);

export const themeStore = createStore<ThemeState>((set) => ({
  theme: initialTheme,
  setTheme(theme) {
    set({ theme });
    void commandClient.saveAppConfig({ editorTheme: theme }).catch(() => undefined);
  },
  restoreTheme: (stored) => set({ theme: isPaperTheme(stored) ? stored : initialTheme }),
}));

registerReset(() => themeStore.setState({ theme: initialTheme }));
