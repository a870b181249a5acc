import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { registerReset } from "./storeReset";

// Where the user was when the window last closed: the open file, its folder and the editor's
// scroll position. Saved whole under the settings key `lastWorkspaceState`.
export interface LastWorkspaceState {
  rootFolderPath?: string | null;
  selectedFolderPath?: string | null;
  selectedFilePath?: string | null;
  rightEditorScrollTop?: number;
  rightEditorScrollHeight?: number;
  rightEditorClientHeight?: number;
  editorMode?: "editing" | "readonly";
  updatedAt: string;
}

export type LastWorkspaceStatePatch = Partial<Omit<LastWorkspaceState, "updatedAt">>;

export const LAST_WORKSPACE_STATE_SAVE_DELAY_MS = 700;

export interface LastWorkspaceStateStore {
  lastWorkspaceState: LastWorkspaceState | null;
  initialized: boolean;
  initializeWorkspaceState: () => Promise<void>;
  saveLastWorkspaceState: (partial: LastWorkspaceStatePatch) => Promise<void>;
  scheduleSaveLastWorkspaceState: (partial: LastWorkspaceStatePatch) => void;
}

// The host keeps the value without looking inside, so anything but a record counts as none.
function storedState(value: unknown): LastWorkspaceState | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  return value as LastWorkspaceState;
}

let pendingSave: ReturnType<typeof setTimeout> | null = null;

export const lastWorkspaceStateStore = createStore<LastWorkspaceStateStore>((set, get) => ({
  lastWorkspaceState: null,
  initialized: false,

  async initializeWorkspaceState() {
    try {
      const config = await commandClient.loadAppConfig();
      set({ lastWorkspaceState: storedState(config?.lastWorkspaceState), initialized: true });
    } catch {
      // Unreadable settings: start without a last position rather than never starting.
      set({ initialized: true });
    }
  },

  async saveLastWorkspaceState(partial) {
    const next: LastWorkspaceState = { ...get().lastWorkspaceState, ...partial, updatedAt: new Date().toISOString() };
    set({ lastWorkspaceState: next });
    await commandClient.saveAppConfig({ lastWorkspaceState: next });
  },

  scheduleSaveLastWorkspaceState(partial) {
    if (pendingSave !== null) clearTimeout(pendingSave);
    pendingSave = setTimeout(() => {
      pendingSave = null;
      // A failed save is retried by the next scroll; nothing to show for it.
      get().saveLastWorkspaceState(partial).catch(() => {});
    }, LAST_WORKSPACE_STATE_SAVE_DELAY_MS);
  },
}));

registerReset(() => {
  if (pendingSave !== null) clearTimeout(pendingSave);
  pendingSave = null;
  lastWorkspaceStateStore.setState({ lastWorkspaceState: null, initialized: false });
});
