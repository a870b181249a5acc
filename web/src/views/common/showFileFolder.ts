import type { FileEntry } from "../../data/fileKinds";
import type { FileTreeNode } from "../../data/records";
import { treeExpansionStore } from "../../data/treeExpansionStore";
import { workspaceStore } from "../../data/workspaceStore";

// The directories from a root's top level down to the one at `path`.
function directoriesDownTo(nodes: readonly FileTreeNode[], path: string): FileTreeNode[] {
  for (const node of nodes) {
    if (node.kind !== "directory") continue;
    if (node.path === path) return [node];
    if (path.startsWith(`${node.path}/`)) return [node, ...directoriesDownTo(node.children ?? [], path)];
  }
  return [];
}

// Selects the folder that holds the file and opens the tree down to it.
export function showFileFolder(file: FileEntry): void {
  const root = workspaceStore.getState().folders.find((candidate) => candidate.id === file.rootFolderId);
  if (!root) return;
  const chain = directoriesDownTo(root.tree ?? [], file.parentFolderPath);
  treeExpansionStore.getState().expandDownTo(root.id, chain.map((directory) => directory.id));
  workspaceStore.getState().selectFolder(chain.at(-1)?.id ?? root.id);
}
