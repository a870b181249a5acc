import { useEffect } from "react";
import { useStore } from "zustand";
import { FolderOpen, Trash2 } from "lucide-react";
import { workspaceStore } from "../data/workspaceStore";

export function AppRoot() {
  const rootFolders = useStore(workspaceStore, (state) => state.folders);
  const error = useStore(workspaceStore, (state) => state.settingsError);
  const initialized = useStore(workspaceStore, (state) => state.initialized);

  useEffect(() => {
    void workspaceStore.getState().initialize();
  }, []);

  return (
    <div className="app-root">
      <aside className="sidebar-pane">
        <div className="window-drag-strip" onMouseDown={() => void window.quilloraHost?.startDragging()} />
        <nav className="root-list" aria-label="资料夹">
          {rootFolders.map((root) => (
            <div key={root.id} className="root-item" title={root.loadError ?? root.path}>
              <FolderOpen size={16} aria-hidden />
              <span>{root.name}</span>
            </div>
          ))}
          {initialized && rootFolders.length === 0 && <p className="empty-hint">还没有资料夹</p>}
        </nav>
        <div className="root-item recently-deleted">
          <Trash2 size={16} aria-hidden />
          <span>最近删除</span>
        </div>
      </aside>
      <section className="file-list-pane" />
      <main className="editor-pane">{error && <p className="load-error">{error}</p>}</main>
    </div>
  );
}
