import type { FileEntry } from "../../data/fileKinds";
import { openDocumentStore } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { duplicateWithToast, pinLabelFor, revealInFileManager, togglePinWithToast } from "../common/fileActions";
import { requestOpenFileById } from "../common/openRequests";
import { moveFileEntryToRecentlyDeleted } from "../common/recentlyDeletedMoves";
import type { RenameRequest } from "../sidebar/sidebarMenus";
import type { MenuRequest } from "../sidebar/sidebarMenus";
import { showToast } from "../shell/toast";

export function fileCardMenu(file: FileEntry, openRename: (request: RenameRequest) => void): MenuRequest {
  return {
    onOpenInFinder: () => void revealInFileManager(file.path, "file"),
    onCopyPath: () => {
      void navigator.clipboard?.writeText(file.path).catch(() => undefined);
      showToast("已复制 Mock 路径");
    },
    onDuplicate: () => void duplicateWithToast(file),
    pinLabel: pinLabelFor(file),
    onTogglePin: () => void togglePinWithToast(file),
    onRename: () =>
      openRename({
        title: "重命名文件",
        initialName: file.name,
        kind: "file",
        onRename: async (name) => {
          const wasOpen = openDocumentStore.getState().activeFileId === file.id;
          const newId = await workspaceStore.getState().renameFile(file.path, name);
          if (wasOpen) {
            openDocumentStore.getState().removeContent(file.id);
            await requestOpenFileById(newId);
          }
          showToast("已重命名文件");
        },
      }),
    deleteLabel: "移到最近删除",
    onDelete: () => void moveFileEntryToRecentlyDeleted(file),
  };
}
