import { Ellipsis, Folder } from "lucide-react";
import type { MouseEvent } from "react";
import { useStore } from "zustand";
import { openDocumentStore } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { ALL_FILES_ID } from "../../data/workspaceTree";
import { allFileEntries } from "../common/workspaceFiles";
import { takeContextMenuEvent } from "../menus/NodeContextMenu";
import { showToast } from "../shell/toast";
import type { SidebarActions } from "./sidebarMenus";

export function AllFilesRow({ actions }: { actions: SidebarActions }) {
  const active = useStore(workspaceStore, (state) => state.activeFolderId === ALL_FILES_ID);
  const count = useStore(workspaceStore, (state) => allFileEntries(state.folders).length);

  const openMenu = (event: MouseEvent) => {
    takeContextMenuEvent(event);
    actions.openMenu(event, {
      onNewFolder: actions.openNewRootFolder,
      onImportFolder: () => void workspaceStore.getState().addRootFolderFromDialog().catch(() => null),
      onRefresh: () =>
        void workspaceStore
          .getState()
          .refreshAllRootFolders()
          .then(() => showToast("已重新扫描全部文件"))
          .catch(() => null),
    });
  };

  return (
    <div className={`sidebar-row system-folder-row${active ? " is-active" : ""}`} onContextMenu={openMenu}>
      <button
        type="button"
        className="sidebar-row-main"
        onClick={() =>
          void openDocumentStore.getState().runAfterPendingCleanup(async () => workspaceStore.getState().selectFolder(ALL_FILES_ID))
        }
      >
        <Folder size={15} className="folder-icon" fill="currentColor" aria-hidden />
        <span className="sidebar-row-name">全部文件</span>
      </button>
      <button type="button" className="tiny-icon-button row-more" title="全部文件菜单" aria-label="全部文件菜单" onClick={openMenu}>
        <Ellipsis size={14} aria-hidden />
      </button>
      <em className="sidebar-count">{count}</em>
    </div>
  );
}
