import { useStore } from "zustand";
import type { CleanupItem } from "../../data/markdownCleanup";
import { Modal } from "../dialogs/Modal";
import { applyOrganize, cancelOrganize, organizeStore } from "./markdownOrganize";

const itemList = (items: readonly CleanupItem[]) => (
  <ul className="organize-items">
    {items.map((item) => (
      <li key={item.type}>{`${item.description}：${item.count} 处`}</li>
    ))}
  </ul>
);

export function MarkdownOrganizeDialog() {
  const result = useStore(organizeStore, (state) => state.result);
  const busy = useStore(organizeStore, (state) => state.busy);
  if (!result) return null;
  return (
    <Modal title="整理当前 Markdown" description="将当前文件整理为 Quillora 标准 Markdown 格式，不改写正文内容。应用前会自动备份原文件。" onClose={cancelOrganize}>
      <section className="organize-section">
        <h3>本次将处理：</h3>
        {itemList(result.changes)}
      </section>
      {result.warnings.length > 0 && (
        <section className="organize-section">
          <h3>注意：</h3>
          {itemList(result.warnings)}
        </section>
      )}
      <section className="organize-section">
        <h3>不会处理：</h3>
        <p>不改写正文，不总结，不移动段落，不改变自然编号，不处理代码块内容，不改变链接和图片路径。</p>
      </section>
      <div className="modal-actions">
        <button type="button" onClick={cancelOrganize}>
          取消
        </button>
        <button type="button" className="primary" disabled={busy} onClick={() => void applyOrganize()}>
          应用整理
        </button>
      </div>
    </Modal>
  );
}
