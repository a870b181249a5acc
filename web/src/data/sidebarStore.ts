import { createStore } from "zustand/vanilla";
import { registerReset } from "./storeReset";

export interface SidebarState {
  isRootSidebarCollapsed: boolean;
  toggleRootSidebarCollapsed: () => void;
}

export const sidebarStore = createStore<SidebarState>((set, get) => ({
  isRootSidebarCollapsed: false,
  toggleRootSidebarCollapsed: () => set({ isRootSidebarCollapsed: !get().isRootSidebarCollapsed }),
}));

registerReset(() => sidebarStore.setState({ isRootSidebarCollapsed: false }));
