import { FileQuestion } from "lucide-react";

export function EditorEmptyState() {
  return (
    <div className="editor-empty">
      <div className="editor-empty-icon">
        <FileQuestion size={26} aria-hidden />
      </div>
      <h2>选一篇笔记，开始写作</h2>
      <p>Markdown、JSON、HTML、YAML 与文本文件可以直接编辑，图片会以预览方式打开。</p>
    </div>
  );
}
