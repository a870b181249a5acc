import { createStore } from "zustand/vanilla";
import { registerReset } from "./storeReset";

// The sample workspace's folders start expanded; host ids are paths, so a real workspace starts collapsed.
const initiallyExpandedIds = ["dir-inbox", "dir-projects", "dir-quillora", "dir-assets", "dir-weekly"];
const initiallyExpandedRootIds = ["root-notes", "root-work"];

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

export interface TreeExpansionState {
  expandedIds: ReadonlySet<string>;
  expandedRootIds: ReadonlySet<string>;
  toggleExpanded: (id: string) => void;
  toggleRootExpanded: (id: string) => void;
}

export const treeExpansionStore = createStore<TreeExpansionState>((set, get) => ({
  expandedIds: new Set(initiallyExpandedIds),
  expandedRootIds: new Set(initiallyExpandedRootIds),
  toggleExpanded: (id) => set({ expandedIds: toggled(get().expandedIds, id) }),
  toggleRootExpanded: (id) => set({ expandedRootIds: toggled(get().expandedRootIds, id) }),
}));

registerReset(() => treeExpansionStore.setState({ expandedIds: new Set(initiallyExpandedIds), expandedRootIds: new Set(initiallyExpandedRootIds) }));
