import { forwardRef, useCallback, useEffect, useImperativeHandle, useMemo, useRef } from "react";
import type { KeyboardEvent, MouseEvent } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { getPreviewKey, previewStore } from "../../data/previewStore";
import type { WorkspaceSearchResult } from "../../data/records";
import { useVirtualRange } from "../common/useVirtualRange";
import { movedIndex, shortcutKeys } from "../shell/shortcuts";
import { FileCard } from "./FileCard";
import { searchHitPreview } from "./searchHitCards";

export const cardHeight = 100;
export const cardHeightWithFolder = 120;

export interface FileCardListHandle {
  scrollToTop: () => void;
}

interface FileCardListProps {
  cards: readonly FileEntry[];
  activeFileId: string | null;
  // While a query is active the cards show their search hits instead of the previews.
  searchHits: { hits: readonly WorkspaceSearchResult[]; searching: boolean } | null;
  showParentFolder: boolean;
  // Changes of these bring the open card back into view.
  revealKey: string;
  onOpen: (file: FileEntry) => void;
  onRename: (file: FileEntry) => void;
  onMoveToRecentlyDeleted: (file: FileEntry) => void;
  onContextMenu: (file: FileEntry, event: MouseEvent) => void;
}

// Only the cards in and near the view are mounted; the list keeps the full height for the scroll bar.
export const FileCardList = forwardRef<FileCardListHandle, FileCardListProps>(function FileCardList(
  { cards, activeFileId, searchHits, showParentFolder, revealKey, onOpen, onRename, onMoveToRecentlyDeleted, onContextMenu },
  handle,
) {
  const scroller = useRef<HTMLDivElement>(null);
  const rowHeight = showParentFolder ? cardHeightWithFolder : cardHeight;
  const { start, end } = useVirtualRange(scroller, scroller, cards.length, rowHeight);
  const previews = useStore(previewStore, (state) => state.previews);
  const activeIndex = cards.findIndex((file) => file.id === activeFileId);
  const hitsByPath = useMemo(() => new Map(searchHits?.hits.map((hit) => [hit.path, hit])), [searchHits?.hits]);

  useImperativeHandle(handle, () => ({ scrollToTop: () => scroller.current?.scrollTo({ top: 0 }) }), []);

  useEffect(() => {
    if (activeIndex < 0) return;
    const frame = requestAnimationFrame(() => {
      const list = scroller.current;
      if (!list) return;
      const top = activeIndex * rowHeight;
      const wholeInView = top >= list.scrollTop && top + rowHeight <= list.scrollTop + list.clientHeight;
      if (!wholeInView) list.scrollTo({ top: top - (list.clientHeight - rowHeight) / 2, behavior: "smooth" });
    });
    return () => cancelAnimationFrame(frame);
  }, [activeIndex, rowHeight, revealKey]);

  // The card at `index` takes the focus; it is mounted once the list has scrolled to it.
  const focusCard = useCallback(
    (index: number) => {
      const list = scroller.current;
      if (!list) return;
      const top = index * rowHeight;
      if (top < list.scrollTop) list.scrollTop = top;
      else if (top + rowHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + rowHeight - list.clientHeight;
      const selector = `[data-file-id="${CSS.escape(cards[index].id)}"]`;
      const attempt = (framesLeft: number) => {
        const card = list.querySelector<HTMLElement>(selector);
        if (card) card.focus({ preventScroll: true });
        else if (framesLeft > 0) requestAnimationFrame(() => attempt(framesLeft - 1));
      };
      attempt(5);
    },
    [cards, rowHeight],
  );

  const onCardKey = useCallback(
    (file: FileEntry, event: KeyboardEvent) => {
      const next = movedIndex(event.key, cards.indexOf(file), cards.length);
      const action =
        next !== null
          ? () => focusCard(next)
          : event.key === "Enter" || event.key === " "
            ? () => onOpen(file)
            : event.key === shortcutKeys.rename
              ? () => onRename(file)
              : event.key === shortcutKeys.moveToRecentlyDeleted
                ? () => onMoveToRecentlyDeleted(file)
                : null;
      if (!action || event.ctrlKey || event.metaKey || event.altKey) return;
      event.preventDefault();
      action();
    },
    [cards, focusCard, onOpen, onRename, onMoveToRecentlyDeleted],
  );

  if (cards.length === 0) {
    return (
      <div ref={scroller} className="file-card-list" role="listbox" aria-label="文件">
        <p className="list-empty">此资料夹没有直属的可打开文件</p>
      </div>
    );
  }
  return (
    <div ref={scroller} className="file-card-list" role="listbox" aria-label="文件">
      <div className="file-card-track" style={{ height: cards.length * rowHeight }}>
        {cards.slice(start, end).map((file, offset) => {
          const entry = previews[getPreviewKey(file)];
          const hit = hitsByPath.get(file.path);
          return (
            <FileCard
              key={file.id}
              file={file}
              preview={searchHits ? (hit ? searchHitPreview(hit) : null) : (entry?.preview ?? null)}
              previewStatus={searchHits ? (searchHits.searching ? "loading" : "idle") : (entry?.status ?? "idle")}
              selected={file.id === activeFileId}
              showParentFolder={showParentFolder}
              top={(start + offset) * rowHeight}
              onOpen={onOpen}
              onKeyDown={onCardKey}
              onContextMenu={onContextMenu}
            />
          );
        })}
      </div>
    </div>
  );
});
