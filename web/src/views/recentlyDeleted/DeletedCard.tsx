import { memo } from "react";
import { RotateCcw, Trash2 } from "lucide-react";
import type { RecentlyDeletedItem } from "../../data/recentlyDeletedStore";
import { deletedItemSummary } from "./deletedItems";

interface DeletedCardProps {
  item: RecentlyDeletedItem;
  deleting: boolean;
  top: number;
  onRestore: (item: RecentlyDeletedItem) => void;
  onDelete: (item: RecentlyDeletedItem) => void;
}

const deletedDay = (iso: string) => {
  const ms = Date.parse(iso);
  return Number.isNaN(ms) ? "" : new Date(ms).toLocaleDateString("zh-CN", { month: "short", day: "numeric" });
};

export const DeletedCard = memo(function DeletedCard({ item, deleting, top, onRestore, onDelete }: DeletedCardProps) {
  return (
    <article className="deleted-card" style={{ top }}>
      <strong className="deleted-card-name">{item.name}</strong>
      <p className="deleted-card-summary">
        {item.kind === "directory" ? `文件夹 · 原位置 ${item.originalPath}` : deletedItemSummary(item.content)}
      </p>
      <div className="deleted-card-footer">
        <time dateTime={item.deletedAt}>{deletedDay(item.deletedAt)}</time>
        <div className="deleted-card-actions">
          <button type="button" onClick={() => onRestore(item)}>
            <RotateCcw size={12} aria-hidden />
            恢复
          </button>
          <button type="button" className="danger" disabled={deleting} onClick={() => onDelete(item)}>
            <Trash2 size={12} aria-hidden />
            {deleting ? "删除中" : "永久删除"}
          </button>
        </div>
      </div>
    </article>
  );
});
