import { createStore } from "zustand/vanilla";
import { registerReset } from "./storeReset";

export type SortMode =
  | "updatedAt-desc"
  | "updatedAt-asc"
  | "createdAt-desc"
  | "createdAt-asc"
  | "name-asc"
  | "name-desc"
  | "path";

export interface FileListState {
  query: string;
  sortMode: SortMode;
  setQuery: (text: string) => void;
  setSortMode: (mode: SortMode) => void;
}

export const fileListStore = createStore<FileListState>((set) => ({
  query: "",
  sortMode: "updatedAt-desc",
  setQuery: (text) => set({ query: text }),
  setSortMode: (mode) => set({ sortMode: mode }),
}));

registerReset(() => fileListStore.setState({ query: "", sortMode: "updatedAt-desc" }));
