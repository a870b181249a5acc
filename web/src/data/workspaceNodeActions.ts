// The workspace store's actions on files and folders inside the roots: creating, renaming,
// duplicating, pinning, removing and putting back nodes.
import type { StoreApi } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { duplicateName, makeLocalId, newNoteExtension, newNoteFileName, renameTargetName, uniqueDateNoteName } from "./fileNaming";
import { followOpenFile, saveOpenFileInside } from "./openDocumentGuard";
import { openDocumentStore } from "./openDocumentStore";
import type { FileTreeNode } from "./records";
import { putSampleContent, putSampleFileMeta, sampleFileMeta, sampleText } from "./sampleWorkspace";
import type { WorkspaceState } from "./workspaceStore";
import {
  ALL_FILES_ID,
  applyPinFlags,
  filePathsIn,
  findNode,
  findNodeByPath,
  findRootFor,
  insertAfterSibling,
  insertAtFront,
  isSameOrInside,
  isWorkspaceWideId,
  mapNodes,
  newItemTarget,
  parentPathOf,
  relocatedPath,
  removeNodesWithId,
  renamedSubtree,
  type WorkspaceFolder,
} from "./workspaceTree";

export type WorkspaceNodeActions = Pick<
  WorkspaceState,
  | "createMockFile"
  | "createMockDocument"
  | "createMockSubfolder"
  | "renameTreeFolder"
  | "renameFile"
  | "moveNode"
  | "duplicateFile"
  | "togglePinnedFile"
  | "removeFile"
  | "removeTreeNode"
  | "restoreFile"
  | "updateFileMetadata"
  | "importMockFile"
>;

export const NO_FOLDER_TO_RENAME_MESSAGE = "未找到要重命名的文件夹";
export const NO_FILE_TO_RENAME_MESSAGE = "未找到要重命名的文件";
export const NO_FILE_TO_DUPLICATE_MESSAGE = "未找到要复制的文件";
export const NO_ITEM_TO_MOVE_MESSAGE = "未找到要移动的文件";
export const NO_TARGET_FOLDER_MESSAGE = "未找到目标文件夹";
export const DEFAULT_FOLDER_NAME = "新建文件夹";
export const SETTINGS_UNREADABLE_MESSAGE = "设置文件无法读取，此更改不会被保存";

// While the settings file cannot be read nothing may be written over it, so a change that only
// lives in the settings is refused rather than shown and then lost.
export function refuseWhileSettingsUnreadable(state: Pick<WorkspaceState, "settingsError">): void {
  if (state.settingsError !== null) throw SETTINGS_UNREADABLE_MESSAGE;
}

const IMPORTED_NOTE_NAME = "导入的笔记.md";
const IMPORTED_NOTE_TEXT = "# 导入的笔记\n\n这篇笔记演示从外部导入的文件如何出现在资料夹里。\n";

function newFileNode(id: string, name: string, path: string): FileTreeNode {
  return {
    id,
    name,
    path,
    kind: "file",
    extension: newNoteExtension(name),
    children: null,
    updatedAt: null,
    createdAt: null,
    size: null,
    pinned: false,
  };
}

function emptyMeta(size: number) {
  const now = new Date().toISOString();
  return { createdAt: now, updatedAt: now, size };
}

// Browser mode keeps the sample metadata by path, so it follows a rename.
function relocateSampleMeta(oldPath: string, newPath: string): void {
  for (const [path, meta] of Object.entries(sampleFileMeta)) {
    if (isSameOrInside(path, oldPath)) putSampleFileMeta(relocatedPath(path, oldPath, newPath), meta);
  }
}

export function createWorkspaceNodeActions(
  set: StoreApi<WorkspaceState>["setState"],
  get: StoreApi<WorkspaceState>["getState"],
  persist: () => void,
): WorkspaceNodeActions {
  const locate = (key: string) => {
    const root = findRootFor(get().folders, key);
    const node = root ? findNode(root.tree, key) : null;
    return root && node ? { root, node } : null;
  };

  const updateTree = (rootId: string, update: (tree: FileTreeNode[]) => FileTreeNode[]) =>
    set({ folders: get().folders.map((root) => (root.id === rootId ? { ...root, tree: update(root.tree) } : root)) });

  const setPins = (pinnedFilePaths: string[]) => {
    const pins = new Set(pinnedFilePaths);
    set({ pinnedFilePaths, folders: get().folders.map((root) => ({ ...root, tree: applyPinFlags(root.tree, pins) })) });
  };

  // The new place of a renamed node: the pins and the open file follow it, and with the host
  // the root is read again. With the host a node's id is its path; in browser mode the tree was
  // already renamed in place, ids kept.
  const afterRename = async (root: WorkspaceFolder, oldPath: string, newPath: string) => {
    setPins(get().pinnedFilePaths.map((path) => relocatedPath(path, oldPath, newPath)));
    persist();
    const tree = get().folders.find((candidate) => candidate.id === root.id)?.tree ?? [];
    followOpenFile(oldPath, newPath, (path) => findNodeByPath(tree, path)?.id ?? path);
    if (commandClient.isHostAvailable) await get().refreshRootFolder(root.id);
  };

  // With the host the root was read again and the node's id is found at its new path.
  const idAt = (rootId: string, path: string) => {
    const current = get().folders.find((candidate) => candidate.id === rootId);
    return (current ? findNodeByPath(current.tree, path)?.id : undefined) ?? path;
  };

  return {
    async createMockFile(targetId, name) {
      const { pendingEmptyFile, contents } = openDocumentStore.getState();
      if (pendingEmptyFile && (contents[pendingEmptyFile.id] ?? "").trim() === "") return null;
      if (!findRootFor(get().folders, targetId)) return null;
      const target = newItemTarget(get().folders, targetId);
      if (!target) return null;
      const { root, directory } = target;
      const folderPath = directory?.path ?? root.path;
      const typedName = name?.trim() ?? "";
      const selectsTarget = targetId !== null && targetId !== "" && targetId !== ALL_FILES_ID;

      // Marked before the tree lists the note: whatever opens it then (the click, or the folder's
      // automatic choice of its first file) opens it in editing.
      const markPending = (node: FileTreeNode) =>
        openDocumentStore.getState().markPendingEmptyFile({ id: node.id, path: node.path, rootFolderId: root.id });
      if (commandClient.isHostAvailable) {
        const node = typedName
          ? await commandClient.createFile(folderPath, typedName)
          : await commandClient.createUniqueMarkdownFile(folderPath);
        markPending(node);
        await get().refreshRootFolder(root.id);
        set({ activeFolderId: selectsTarget ? targetId : root.id });
        return node.id;
      }
      const siblings = directory?.children ?? root.tree;
      const fileName = typedName ? newNoteFileName(typedName) : uniqueDateNoteName(siblings);
      const node = newFileNode(makeLocalId("file-new"), fileName, `${folderPath}/${fileName}`);
      markPending(node);
      updateTree(root.id, (tree) => insertAtFront(tree, directory?.id ?? null, node));
      putSampleContent(node.id, "");
      putSampleFileMeta(node.path, emptyMeta(0));
      if (selectsTarget) set({ activeFolderId: targetId });
      return node.id;
    },

    createMockDocument(targetId) {
      return get().createMockFile(targetId);
    },

    async createMockSubfolder(targetId, name) {
      if (!findRootFor(get().folders, targetId)) return null;
      const target = newItemTarget(get().folders, targetId);
      if (!target) return null;
      const { root, directory } = target;
      const folderPath = directory?.path ?? root.path;
      const folderName = name?.trim() || DEFAULT_FOLDER_NAME;

      if (commandClient.isHostAvailable) {
        const node = await commandClient.createChildFolder(folderPath, folderName);
        await get().refreshRootFolder(root.id);
        set({ activeFolderId: node.id });
        return node.id;
      }
      const node: FileTreeNode = {
        ...newFileNode(makeLocalId("dir-new"), folderName, `${folderPath}/${folderName}`),
        kind: "directory",
        extension: null,
        children: [],
        pinned: null,
      };
      updateTree(root.id, (tree) => insertAtFront(tree, directory?.id ?? null, node));
      set({ activeFolderId: node.id });
      return node.id;
    },

    async renameTreeFolder(directoryId, name) {
      const found = locate(directoryId);
      if (!found) throw NO_FOLDER_TO_RENAME_MESSAGE;
      const { root, node } = found;
      await saveOpenFileInside(node.path);
      const oldSelection = get().activeFolderId;
      const selected = oldSelection !== null && !isWorkspaceWideId(oldSelection) ? findNode(root.tree, oldSelection) : null;
      const selectionMoves = selected !== null && isSameOrInside(selected.path, node.path);

      let newPath: string;
      if (commandClient.isHostAvailable) {
        newPath = await commandClient.renamePath(node.path, name);
      } else {
        newPath = `${parentPathOf(node.path)}/${name}`;
        updateTree(root.id, (tree) =>
          mapNodes(tree, (candidate) => candidate.id === node.id, (directory) => renamedSubtree(directory, name, parentPathOf(directory.path))),
        );
        relocateSampleMeta(node.path, newPath);
      }
      await afterRename(root, node.path, newPath);
      if (selectionMoves && commandClient.isHostAvailable) {
        const current = get().folders.find((candidate) => candidate.id === root.id);
        const moved = current ? findNodeByPath(current.tree, relocatedPath(selected.path, node.path, newPath)) : null;
        if (moved) set({ activeFolderId: moved.id });
      }
    },

    async renameFile(fileIdOrPath, typedName) {
      const found = locate(fileIdOrPath);
      if (!found) throw NO_FILE_TO_RENAME_MESSAGE;
      const { root, node } = found;
      const finalName = renameTargetName(node.name, typedName);
      await saveOpenFileInside(node.path);

      if (commandClient.isHostAvailable) {
        const newPath = await commandClient.renamePath(node.path, finalName);
        await afterRename(root, node.path, newPath);
        return idAt(root.id, newPath);
      }
      const newPath = `${parentPathOf(node.path)}/${finalName}`;
      updateTree(root.id, (tree) =>
        mapNodes(tree, (candidate) => candidate.id === node.id, (file) => renamedSubtree(file, finalName, parentPathOf(file.path))),
      );
      relocateSampleMeta(node.path, newPath);
      await afterRename(root, node.path, newPath);
      return newPath;
    },

    async moveNode(nodeIdOrPath, targetFolderId) {
      const found = locate(nodeIdOrPath);
      if (!found) throw NO_ITEM_TO_MOVE_MESSAGE;
      const { root, node } = found;
      const target = targetFolderId === root.id ? null : findNode(root.tree, targetFolderId);
      if (target?.kind !== "directory" && targetFolderId !== root.id) throw NO_TARGET_FOLDER_MESSAGE;
      const targetPath = target?.path ?? root.path;
      await saveOpenFileInside(node.path);

      const newPath = await commandClient.movePath(node.path, targetPath);
      if (!commandClient.isHostAvailable) {
        const moved = renamedSubtree(node, node.name, targetPath);
        updateTree(root.id, (tree) => insertAtFront(removeNodesWithId(tree, node.id), target?.id ?? null, moved));
        relocateSampleMeta(node.path, newPath);
      }
      await afterRename(root, node.path, newPath);
      return idAt(root.id, newPath);
    },

    async duplicateFile(fileIdOrPath) {
      const found = locate(fileIdOrPath);
      if (!found || found.node.kind !== "file") throw NO_FILE_TO_DUPLICATE_MESSAGE;
      const { root, node } = found;
      if (commandClient.isHostAvailable) {
        const copy = await commandClient.duplicateFile(node.path);
        await get().refreshRootFolder(root.id);
        return copy.id;
      }
      const parentPath = parentPathOf(node.path);
      const siblings = (parentPath === root.path ? root.tree : findNodeByPath(root.tree, parentPath)?.children) ?? [];
      const name = duplicateName(node.name, siblings.map((sibling) => sibling.name));
      const text = sampleText(node.path, node.id);
      const copy: FileTreeNode = { ...node, id: makeLocalId("file-copy"), name, path: `${parentPath}/${name}`, pinned: false };
      putSampleContent(copy.id, text);
      putSampleFileMeta(copy.path, emptyMeta(text.length));
      updateTree(root.id, (tree) => insertAfterSibling(tree, node.id, copy));
      return copy.id;
    },

    togglePinnedFile(fileIdOrPath) {
      refuseWhileSettingsUnreadable(get());
      const node = locate(fileIdOrPath)?.node;
      if (node?.kind !== "file") return;
      const pins = get().pinnedFilePaths;
      setPins(pins.includes(node.path) ? pins.filter((path) => path !== node.path) : [...pins, node.path]);
      persist();
    },

    removeFile(fileIdOrPath) {
      const node = locate(fileIdOrPath)?.node;
      if (!node) return;
      set({
        pinnedFilePaths: get().pinnedFilePaths.filter((path) => path !== node.path),
        folders: get().folders.map((root) => ({ ...root, tree: removeNodesWithId(root.tree, node.id) })),
      });
      persist();
    },

    removeTreeNode(id) {
      const found = locate(id);
      if (!found) return;
      const { root, node } = found;
      const { activeFolderId } = get();
      const selected = activeFolderId && !isWorkspaceWideId(activeFolderId) ? findNode(root.tree, activeFolderId) : null;
      const gone = new Set(filePathsIn(node));
      set({
        pinnedFilePaths: get().pinnedFilePaths.filter((path) => !gone.has(path)),
        folders: get().folders.map((candidate) => ({ ...candidate, tree: removeNodesWithId(candidate.tree, node.id) })),
        activeFolderId: selected && isSameOrInside(selected.path, node.path) ? ALL_FILES_ID : activeFolderId,
      });
      persist();
    },

    restoreFile(rootId, parentId, node) {
      const pinned = applyPinFlags([node], new Set(get().pinnedFilePaths));
      updateTree(rootId, (tree) => insertAtFront(tree, parentId ?? null, pinned[0]));
    },

    updateFileMetadata(path, { updatedAt, size }) {
      const changed = (node: FileTreeNode) => ({
        ...node,
        ...(updatedAt !== undefined && { updatedAt }),
        ...(size !== undefined && { size }),
      });
      set({
        folders: get().folders.map((root) => {
          const tree = mapNodes(root.tree, (node) => node.kind === "file" && node.path === path, changed);
          return tree === root.tree ? root : { ...root, tree };
        }),
      });
    },

    importMockFile(rootId) {
      const root = get().folders.find((candidate) => candidate.id === rootId);
      if (!root) return null;
      const node = newFileNode(`file-import-${Date.now()}`, IMPORTED_NOTE_NAME, `${root.path}/${IMPORTED_NOTE_NAME}`);
      putSampleContent(node.id, IMPORTED_NOTE_TEXT);
      updateTree(root.id, (tree) => [...tree, node]);
      return node.id;
    },
  };
}
