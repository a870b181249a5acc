import { Trash2 } from "lucide-react";
import { useStore } from "zustand";
import { openDocumentStore } from "../../data/openDocumentStore";
import { recentlyDeletedStore } from "../../data/recentlyDeletedStore";
import { workspaceStore } from "../../data/workspaceStore";
import { RECENTLY_DELETED_ID } from "../../data/workspaceTree";

export function RecentlyDeletedEntry() {
  const active = useStore(workspaceStore, (state) => state.activeFolderId === RECENTLY_DELETED_ID);
  const count = useStore(recentlyDeletedStore, (state) => state.recentlyDeletedFiles.length);

  const select = () =>
    openDocumentStore.getState().runAfterPendingCleanup(async () => {
      await recentlyDeletedStore.getState().loadRecentlyDeleted(workspaceStore.getState().folders.map((root) => root.path));
      workspaceStore.getState().selectFolder(RECENTLY_DELETED_ID);
    });

  return (
    <button
      type="button"
      className={`sidebar-row system-folder-row recently-deleted-entry${active ? " is-active" : ""}`}
      onClick={() => void select()}
    >
      <Trash2 size={15} aria-hidden />
      <span className="sidebar-row-name">最近删除</span>
      <em className="sidebar-count">{count}</em>
    </button>
  );
}
