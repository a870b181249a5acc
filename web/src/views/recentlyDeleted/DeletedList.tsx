import { useCallback, useRef, useState } from "react";
import { useStore } from "zustand";
import { recentlyDeletedStore, type RecentlyDeletedItem } from "../../data/recentlyDeletedStore";
import { useVirtualRange } from "../common/useVirtualRange";
import { DeletedCard } from "./DeletedCard";
import { permanentlyDeleteWithToast, restoreWithToast } from "./deletedActions";

export const deletedCardHeight = 96;

export function DeletedList() {
  const items = useStore(recentlyDeletedStore, (state) => state.recentlyDeletedFiles);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const { start, end } = useVirtualRange(scroller, scroller, items.length, deletedCardHeight);

  const onRestore = useCallback((item: RecentlyDeletedItem) => void restoreWithToast(item), []);
  const onDelete = useCallback(async (item: RecentlyDeletedItem) => {
    setDeletingId(item.id);
    await permanentlyDeleteWithToast(item);
    setDeletingId((current) => (current === item.id ? null : current));
  }, []);

  return (
    <div ref={scroller} className="deleted-list">
      {items.length === 0 ? (
        <div className="list-empty">最近删除为空</div>
      ) : (
        <div className="deleted-track" style={{ height: items.length * deletedCardHeight }}>
          {items.slice(start, end).map((item, offset) => (
            <DeletedCard
              key={item.id}
              item={item}
              deleting={deletingId === item.id}
              top={(start + offset) * deletedCardHeight}
              onRestore={onRestore}
              onDelete={(entry) => void onDelete(entry)}
            />
          ))}
        </div>
      )}
    </div>
  );
}
