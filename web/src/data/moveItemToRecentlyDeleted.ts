// Moving a file or folder to Recently Deleted, as the file list and the folder tree both do it.
import { commandClient } from "./commandClient";
import { isEditableFile } from "./fileKinds";
import { closeOpenFileInside, saveOpenFileInside } from "./openDocumentGuard";
import { openDocumentStore } from "./openDocumentStore";
import { previewStore } from "./previewStore";
import { recentlyDeletedStore, type RecentlyDeletedItem } from "./recentlyDeletedStore";
import { sampleText } from "./sampleWorkspace";
import { findNode, findParentDirectory, findRootFor } from "./workspaceTree";
import { workspaceStore } from "./workspaceStore";

// The file list also drops the file's preview and text; the tree leaves them.
export type DeletionSource = "file-list" | "tree";

export const NO_ITEM_TO_DELETE_MESSAGE = "未找到要移到最近删除的项目";

export async function moveItemToRecentlyDeleted(idOrPath: string, source: DeletionSource): Promise<RecentlyDeletedItem> {
  const root = findRootFor(workspaceStore.getState().folders, idOrPath);
  const node = root ? findNode(root.tree, idOrPath) : null;
  if (!root || !node) throw NO_ITEM_TO_DELETE_MESSAGE;
  const frontEndFields = {
    originalRootFolderId: root.id,
    originalParentId: findParentDirectory(root.tree, node.id)?.id,
    editable: node.kind === "file" && isEditableFile(node.name),
    node,
  };

  // Unsaved edits reach the disk before the item moves, or the move does not happen.
  await saveOpenFileInside(node.path);

  let item: RecentlyDeletedItem;
  if (commandClient.isHostAvailable) {
    const record = await commandClient.moveToRecentlyDeleted(node.path, root.path);
    item = { ...record, ...frontEndFields, extension: node.extension ?? record.extension };
    recentlyDeletedStore.getState().moveToRecentlyDeleted(item);
  } else {
    item = {
      id: node.id,
      name: node.name,
      kind: node.kind,
      originalPath: node.path,
      trashPath: "",
      deletedAt: new Date().toISOString(),
      originalCreatedAt: node.createdAt,
      originalUpdatedAt: node.updatedAt,
      extension: node.extension,
      ...frontEndFields,
      content: source === "file-list" ? (openDocumentStore.getState().contents[node.id] ?? sampleText(node.path, node.id)) : "",
    };
    recentlyDeletedStore.getState().moveToRecentlyDeleted(item);
    const workspace = workspaceStore.getState();
    if (source === "file-list") workspace.removeFile(node.id);
    else workspace.removeTreeNode(node.id);
  }

  closeOpenFileInside(node.path);
  if (source === "file-list") {
    previewStore.getState().removePreview(node.path);
    openDocumentStore.getState().removeContent(node.id);
  }

  if (commandClient.isHostAvailable) {
    // The item has moved; a failed re-read only leaves the tree stale until the next one.
    await workspaceStore.getState().refreshRootFolder(root.id).catch(() => {});
    await recentlyDeletedStore.getState().loadRecentlyDeleted(workspaceStore.getState().folders.map((folder) => folder.path));
  }
  return item;
}
