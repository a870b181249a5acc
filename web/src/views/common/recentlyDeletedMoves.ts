import type { FileEntry } from "../../data/fileKinds";
import { moveItemToRecentlyDeleted } from "../../data/moveItemToRecentlyDeleted";
import type { FileTreeNode } from "../../data/records";
import { showToast } from "../shell/toast";

// A refused move shows nothing: the item stays where it was.
export async function moveTreeNodeToRecentlyDeleted(node: FileTreeNode): Promise<void> {
  try {
    await moveItemToRecentlyDeleted(node.id, "tree");
    showToast(node.kind === "directory" ? "已将文件夹移到最近删除" : "已将文件移到最近删除");
  } catch {
    // Nothing moved.
  }
}

export async function moveFileEntryToRecentlyDeleted(file: FileEntry): Promise<void> {
  try {
    await moveItemToRecentlyDeleted(file.id, "file-list");
    showToast("已移到最近删除");
  } catch {
    // Nothing moved.
  }
}
