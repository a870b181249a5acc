import { createStore } from "zustand/vanilla";

export interface SidebarState {
  isRootSidebarCollapsed: boolean;
  toggleRootSidebarCollapsed: () => void;
}

export const sidebarStore = createStore<SidebarState>((set, get) => ({
  isRootSidebarCollapsed: false,
  toggleRootSidebarCollapsed: () => set({ isRootSidebarCollapsed: !get().isRootSidebarCollapsed }),
}));
