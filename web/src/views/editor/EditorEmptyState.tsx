import { FileQuestion, FolderPlus } from "lucide-react";
import { useStore } from "zustand";
import { workspaceStore } from "../../data/workspaceStore";

// With no folder added yet (the first run), the way in is said and offered right here.
export function EditorEmptyState() {
  const firstRun = useStore(workspaceStore, (state) => state.initialized && state.folders.length === 0);
  return (
    <div className="editor-empty">
      <div className="editor-empty-icon">
        {firstRun ? <FolderPlus size={26} aria-hidden /> : <FileQuestion size={26} aria-hidden />}
      </div>
      <h2>{firstRun ? "添加一个文件夹，开始写作" : "选一篇笔记，开始写作"}</h2>
      <p>
        {firstRun
          ? "选择电脑上存放笔记的文件夹，其中的 Markdown 与文本文件会出现在左侧，改动会自动保存回原文件。"
          : "Markdown、JSON、HTML、YAML 与文本文件可以直接编辑，图片会以预览方式打开。"}
      </p>
      {firstRun && (
        <button
          type="button"
          className="editor-empty-action"
          onClick={() => void workspaceStore.getState().addRootFolderFromDialog().catch(() => null)}
        >
          <FolderPlus size={15} aria-hidden />
          添加文件夹
        </button>
      )}
    </div>
  );
}
