// The workspace search behind the file list's search field: one search 180 ms after the last
// change of the query or its scope; a search overtaken by a later change is ignored.
import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { isListableFile } from "./fileKinds";
import type { FileTreeNode, WorkspaceSearchResult } from "./records";
import { registerReset } from "./storeReset";
import { ALL_FILES_ID, findNode, isSameOrInside, RECENTLY_DELETED_ID, type WorkspaceFolder } from "./workspaceTree";

export const searchQuietMs = 180;

export interface WorkspaceSearchState {
  hits: WorkspaceSearchResult[];
  searching: boolean;
  // `scopePaths` null: no search here (the Recently Deleted view).
  requestSearch: (query: string, scopePaths: readonly string[] | null) => void;
}

function listableFilePaths(nodes: readonly FileTreeNode[], into: string[] = []): string[] {
  for (const node of nodes) {
    if (node.kind === "directory") listableFilePaths(node.children ?? [], into);
    else if (isListableFile(node.name)) into.push(node.path);
  }
  return into;
}

// The files a search under the selected folder reads, at every depth, roots in their order.
// A directory is matched by its path, which is also its id with the host.
export function searchScopePaths(folders: readonly WorkspaceFolder[], activeFolderId: string | null): string[] | null {
  if (activeFolderId === RECENTLY_DELETED_ID) return null;
  const roots = [...folders].sort((a, b) => a.order - b.order);
  if (activeFolderId === ALL_FILES_ID) return roots.flatMap((root) => listableFilePaths(root.tree ?? []));
  for (const root of roots) {
    const directory = activeFolderId === null ? null : findNode(root.tree ?? [], activeFolderId);
    const folderPath = root.id === activeFolderId ? root.path : directory?.kind === "directory" ? directory.path : null;
    if (folderPath !== null) return listableFilePaths(root.tree ?? []).filter((path) => isSameOrInside(path, folderPath));
  }
  return [];
}

let quietTimer: ReturnType<typeof setTimeout> | undefined;
// Bumped by every change; a search whose number is no longer current is superseded.
let generation = 0;

export const workspaceSearchStore = createStore<WorkspaceSearchState>((set) => ({
  hits: [],
  searching: false,

  requestSearch(query, scopePaths) {
    clearTimeout(quietTimer);
    const mine = ++generation;
    const trimmed = query.trim();
    if (!trimmed || scopePaths === null) {
      set({ hits: [], searching: false });
      return;
    }
    set({ hits: [], searching: true });
    const paths = [...scopePaths];
    quietTimer = setTimeout(() => {
      commandClient.searchWorkspace(paths, trimmed).then(
        (hits) => mine === generation && set({ hits, searching: false }),
        // A failed search shows no message: the list is simply empty.
        () => mine === generation && set({ hits: [], searching: false }),
      );
    }, searchQuietMs);
  },
}));

registerReset(() => {
  clearTimeout(quietTimer);
  generation += 1;
  workspaceSearchStore.setState({ hits: [], searching: false });
});
