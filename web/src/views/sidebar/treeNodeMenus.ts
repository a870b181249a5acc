import type { FileTreeNode } from "../../data/records";
import { workspaceStore } from "../../data/workspaceStore";
import type { WorkspaceFolder } from "../../data/workspaceTree";
import {
  createFolderWithToast,
  createNoteWithToast,
  duplicateWithToast,
  fileRenameRequest,
  pinLabelFor,
  revealInFileManager,
  togglePinWithToast,
} from "../common/fileActions";
import { hasBlankPendingNote, pendingNoteTitle } from "../common/openRequests";
import { moveTreeNodeToRecentlyDeleted } from "../common/recentlyDeletedMoves";
import { showToast } from "../shell/toast";
import type { MenuRequest, SidebarActions } from "./sidebarMenus";

function newItemsIn(targetId: string, targetName: string): MenuRequest {
  return {
    onNewFolder: () => void createFolderWithToast(targetId, targetName),
    onNewFile: () => void createNoteWithToast(targetId, targetName),
    newFileDisabled: hasBlankPendingNote(),
    newFileDisabledTitle: pendingNoteTitle,
  };
}

export function rootMenu(root: WorkspaceFolder): MenuRequest {
  return {
    onOpenInFinder: () => void revealInFileManager(root.path, "directory"),
    ...newItemsIn(root.id, root.name),
    deleteLabel: "移除入口",
    onDelete: () =>
      void workspaceStore
        .getState()
        .removeFolder(root.id)
        .then(() => showToast("已移除文件夹入口，真实文件未受影响"))
        .catch(() => undefined),
  };
}

export function directoryMenu(node: FileTreeNode, actions: SidebarActions): MenuRequest {
  return {
    onOpenInFinder: () => void revealInFileManager(node.path, "directory"),
    onRename: () =>
      actions.openRename({
        title: "重命名文件夹",
        initialName: node.name,
        kind: "directory",
        onRename: async (name) => {
          await workspaceStore.getState().renameTreeFolder(node.path, name);
          showToast("已重命名文件夹");
        },
      }),
    ...newItemsIn(node.id, node.name),
    deleteLabel: "移到最近删除",
    onDelete: () => void moveTreeNodeToRecentlyDeleted(node),
  };
}

export function fileMenu(node: FileTreeNode, root: WorkspaceFolder, actions: SidebarActions): MenuRequest {
  return {
    onOpenInFinder: () => void revealInFileManager(node.path, "file"),
    onDuplicate: () => void duplicateWithToast({ id: node.id, rootFolderId: root.id }),
    pinLabel: pinLabelFor(node),
    onTogglePin: () => void togglePinWithToast(node),
    onRename: () => actions.openRename(fileRenameRequest(node)),
    deleteLabel: "移到最近删除",
    onDelete: () => void moveTreeNodeToRecentlyDeleted(node),
  };
}
