import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { registerReset } from "./storeReset";

// The sample workspace's folders start expanded; a real workspace starts as it was left, saved
// in the settings as `treeExpansion`.
const initiallyExpandedIds = ["dir-inbox", "dir-projects", "dir-quillora", "dir-assets", "dir-weekly"];
const initiallyExpandedRootIds = ["root-notes", "root-work"];

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

function storedIds(value: unknown): Set<string> | null {
  return Array.isArray(value) ? new Set(value.filter((id): id is string => typeof id === "string")) : null;
}

export interface TreeExpansionState {
  expandedIds: ReadonlySet<string>;
  expandedRootIds: ReadonlySet<string>;
  toggleExpanded: (id: string) => void;
  toggleRootExpanded: (id: string) => void;
  // Opens a root and the folders down to one of its files.
  expandDownTo: (rootId: string, directoryIds: readonly string[]) => void;
  restoreExpansion: (stored: unknown) => void;
}

export const treeExpansionStore = createStore<TreeExpansionState>((set, get) => {
  const remember = () => {
    const { expandedIds, expandedRootIds } = get();
    void commandClient
      .saveAppConfig({ treeExpansion: { expandedIds: [...expandedIds], expandedRootIds: [...expandedRootIds] } })
      .catch(() => undefined);
  };
  return {
    expandedIds: new Set(initiallyExpandedIds),
    expandedRootIds: new Set(initiallyExpandedRootIds),
    toggleExpanded(id) {
      set({ expandedIds: toggled(get().expandedIds, id) });
      remember();
    },
    toggleRootExpanded(id) {
      set({ expandedRootIds: toggled(get().expandedRootIds, id) });
      remember();
    },
    expandDownTo(rootId, directoryIds) {
      const { expandedIds, expandedRootIds } = get();
      set({ expandedIds: new Set([...expandedIds, ...directoryIds]), expandedRootIds: new Set([...expandedRootIds, rootId]) });
      remember();
    },
    restoreExpansion(stored) {
      const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
      const expandedIds = storedIds(record.expandedIds);
      const expandedRootIds = storedIds(record.expandedRootIds);
      set({ ...(expandedIds && { expandedIds }), ...(expandedRootIds && { expandedRootIds }) });
    },
  };
});

registerReset(() => treeExpansionStore.setState({ expandedIds: new Set(initiallyExpandedIds), expandedRootIds: new Set(initiallyExpandedRootIds) }));
