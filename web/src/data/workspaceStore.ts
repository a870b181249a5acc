import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import type { RootFolderPayload } from "./records";

export interface WorkspaceState {
  rootFolders: RootFolderPayload[];
  loading: boolean;
  error: string | null;
  hostAvailable: boolean;
  load: () => Promise<void>;
}

export const workspaceStore = createStore<WorkspaceState>((set) => ({
  rootFolders: [],
  loading: false,
  error: null,
  hostAvailable: false,
  async load() {
    set({ loading: true, error: null, hostAvailable: commandClient.isHostAvailable });
    try {
      const config = await commandClient.loadAppConfig();
      const roots = [...config.rootFolders].sort((a, b) => a.order - b.order);
      set({ rootFolders: roots, loading: false });
    } catch (error) {
      set({ loading: false, error: String(error) });
    }
  },
}));
