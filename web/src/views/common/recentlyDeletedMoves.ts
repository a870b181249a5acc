import type { FileEntry } from "../../data/fileKinds";
import { type DeletionSource, moveItemToRecentlyDeleted } from "../../data/moveItemToRecentlyDeleted";
import type { FileTreeNode } from "../../data/records";
import { restoreWithToast } from "../recentlyDeleted/deletedActions";
import { showToast } from "../shell/toast";

// A refused move shows nothing: the item stays where it was. A done one can be taken back from
// its message, which restores the item to where it was.
async function moveWithUndo(id: string, source: DeletionSource, message: string): Promise<void> {
  try {
    const item = await moveItemToRecentlyDeleted(id, source);
    showToast(message, { label: "撤销", run: () => void restoreWithToast(item) });
  } catch {
    // Nothing moved.
  }
}

export const moveTreeNodeToRecentlyDeleted = (node: FileTreeNode) =>
  moveWithUndo(node.id, "tree", node.kind === "directory" ? "已将文件夹移到最近删除" : "已将文件移到最近删除");

export const moveFileEntryToRecentlyDeleted = (file: FileEntry) => moveWithUndo(file.id, "file-list", "已移到最近删除");
