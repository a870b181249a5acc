import { createStore } from "zustand/vanilla";
import { registerReset } from "./storeReset";

// The paper of the editor pane. Held in memory only: every start shows white paper.
export type PaperTheme = "paper-white" | "paper-yellow" | "paper-gray";

export interface ThemeState {
  theme: PaperTheme;
  setTheme: (theme: PaperTheme) => void;
}

export const initialTheme: PaperTheme = "paper-white";

export const themeStore = createStore<ThemeState>((set) => ({
  theme: initialTheme,
  setTheme: (theme) => set({ theme }),
}));

registerReset(() => themeStore.setState({ theme: initialTheme }));
