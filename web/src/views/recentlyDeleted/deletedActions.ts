import { commandClient } from "../../data/commandClient";
import { openDocumentStore } from "../../data/openDocumentStore";
import { recentlyDeletedStore, type RecentlyDeletedItem } from "../../data/recentlyDeletedStore";
import { workspaceStore } from "../../data/workspaceStore";
import { showToast } from "../shell/toast";
import { resolveDeletedItemRoot } from "./deletedItems";

const rootPaths = () => workspaceStore.getState().folders.map((root) => root.path);

export async function restoreWithToast(item: RecentlyDeletedItem): Promise<void> {
  const root = resolveDeletedItemRoot(item, workspaceStore.getState().folders);
  let restored: RecentlyDeletedItem | null;
  try {
    restored = await recentlyDeletedStore.getState().restoreDeletedFile(item.id, root?.path ?? null);
  } catch {
    // Not reported: the entry stays and the user can try again.
    return;
  }
  if (!restored) return;
  if (commandClient.isHostAvailable) {
    if (root) await workspaceStore.getState().refreshRootFolder(root.id).catch(() => undefined);
    showToast("已恢复到原资料夹");
    return;
  }
  if (restored.originalRootFolderId && restored.node) {
    workspaceStore.getState().restoreFile(restored.originalRootFolderId, restored.originalParentId ?? null, restored.node);
    openDocumentStore.getState().addContent(restored.node.id, restored.content ?? "");
  }
  showToast("已恢复到原资料夹（Mock）");
}

export async function permanentlyDeleteWithToast(item: RecentlyDeletedItem): Promise<void> {
  const root = resolveDeletedItemRoot(item, workspaceStore.getState().folders);
  try {
    await recentlyDeletedStore.getState().permanentlyDeleteFile(item.id, root?.path ?? null, rootPaths());
    if (commandClient.isHostAvailable) await recentlyDeletedStore.getState().loadRecentlyDeleted(rootPaths());
    showToast("已移到系统废纸篓");
  } catch {
    showToast("永久删除失败");
  }
}
