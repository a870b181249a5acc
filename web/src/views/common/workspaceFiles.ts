import { flattenFileTree, isViewableFile, lastPathSegment, makeFileEntry, type FileEntry } from "../../data/fileKinds";
import type { FileTreeNode } from "../../data/records";
import { findNode, RECENTLY_DELETED_ID, ALL_FILES_ID, type WorkspaceFolder } from "../../data/workspaceTree";

export function rootsInOrder<T extends { order: number }>(folders: readonly T[]): T[] {
  return [...folders].sort((a, b) => a.order - b.order);
}

const allFilesCache = new WeakMap<readonly WorkspaceFolder[], FileEntry[]>();

// Every viewable file of every root, roots in their shown order; one list per workspace state.
export function allFileEntries(folders: readonly WorkspaceFolder[]): FileEntry[] {
  let entries = allFilesCache.get(folders);
  if (!entries) {
    entries = rootsInOrder(folders).flatMap((root) => flattenFileTree(root.tree ?? [], root.path, root.id));
    allFilesCache.set(folders, entries);
  }
  return entries;
}

function directFileEntries(root: WorkspaceFolder, children: readonly FileTreeNode[], folderName: string, folderPath: string) {
  return children
    .filter((node) => node.kind === "file" && isViewableFile(node.name))
    .map((node) =>
      makeFileEntry(node, {
        rootPath: root.path,
        rootFolderId: root.id,
        parentFolderName: folderName,
        parentFolderPath: folderPath,
      }),
    );
}

// The files a folder selection lists: everything for "all", nothing for Recently Deleted, else
// only the viewable files directly inside the root or directory, in tree order.
export function folderFileEntries(folders: readonly WorkspaceFolder[], activeFolderId: string | null): FileEntry[] {
  if (activeFolderId === ALL_FILES_ID) return allFileEntries(folders);
  if (!activeFolderId || activeFolderId === RECENTLY_DELETED_ID) return [];
  for (const root of folders) {
    if (root.id === activeFolderId) return directFileEntries(root, root.tree ?? [], lastPathSegment(root.path), root.path);
  }
  for (const root of folders) {
    const node = findNode(root.tree ?? [], activeFolderId);
    if (node?.kind === "directory" && node.id === activeFolderId) {
      return directFileEntries(root, node.children ?? [], node.name, node.path);
    }
  }
  return [];
}

// The root or directory a selection names, for titles and messages.
export function selectedFolderNode(
  folders: readonly WorkspaceFolder[],
  activeFolderId: string | null,
): { name: string; rootId: string } | null {
  if (!activeFolderId) return null;
  for (const root of folders) {
    if (root.id === activeFolderId) return { name: root.name, rootId: root.id };
    const node = findNode(root.tree ?? [], activeFolderId);
    if (node?.kind === "directory" && node.id === activeFolderId) return { name: node.name, rootId: root.id };
  }
  return null;
}
