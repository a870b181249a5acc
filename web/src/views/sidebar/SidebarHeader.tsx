import { FolderPlus, Upload } from "lucide-react";
import { workspaceStore } from "../../data/workspaceStore";
import { startWindowDrag } from "../shell/windowDrag";

export function SidebarHeader({ onNewRootFolder }: { onNewRootFolder: () => void }) {
  return (
    <header className="sidebar-header" onPointerDownCapture={startWindowDrag}>
      <span className="sidebar-brand">QUILLORA</span>
      <div className="sidebar-actions">
        <button type="button" className="icon-button" title="新建资料夹" aria-label="新建资料夹" onClick={onNewRootFolder}>
          <FolderPlus size={15} aria-hidden />
        </button>
        <button
          type="button"
          className="icon-button"
          title="导入文件夹"
          aria-label="导入文件夹"
          onClick={() => void workspaceStore.getState().addRootFolderFromDialog().catch(() => null)}
        >
          <Upload size={15} aria-hidden />
        </button>
      </div>
    </header>
  );
}
