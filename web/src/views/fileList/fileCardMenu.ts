import type { FileEntry } from "../../data/fileKinds";
import { duplicateWithToast, fileRenameRequest, pinLabelFor, revealInFileManager, togglePinWithToast } from "../common/fileActions";
import { moveFileEntryToRecentlyDeleted } from "../common/recentlyDeletedMoves";
import type { RenameRequest } from "../dialogs/RenameDialog";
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
    onRename: () => openRename(fileRenameRequest(file)),
    deleteLabel: "移到最近删除",
    onDelete: () => void moveFileEntryToRecentlyDeleted(file),
  };
}
