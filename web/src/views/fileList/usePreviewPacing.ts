import { useCallback, useEffect, useRef } from "react";
import type { FileEntry } from "../../data/fileKinds";
import { previewStore } from "../../data/previewStore";

// The eager window of the preview store, then the pace of the background feed.
export const eagerPreviewMs = 500;
export const feedStartDelayMs = 1000;
export const feedBatchSize = 8;
export const feedIntervalMs = 80;

// The first cards get summaries at once; the rest of a long list is fetched only while the
// pointer rests on the pane, a batch at a time.
export function usePreviewPacing(cards: readonly FileEntry[], enabled: boolean) {
  const cursor = useRef(0);
  const listChangedAt = useRef(0);
  const pointerInside = useRef(false);
  const armTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const feedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const cardsRef = useRef(cards);
  cardsRef.current = cards;

  const cancelTimers = useCallback(() => {
    clearTimeout(armTimer.current);
    clearTimeout(feedTimer.current);
  }, []);

  const feed = useCallback(() => {
    if (!pointerInside.current) return;
    const list = cardsRef.current;
    const batch = list.slice(cursor.current, cursor.current + feedBatchSize);
    cursor.current += batch.length;
    for (const file of batch) previewStore.getState().loadPreview(file);
    if (pointerInside.current && cursor.current < list.length) feedTimer.current = setTimeout(feed, feedIntervalMs);
  }, []);

  const arm = useCallback(() => {
    cancelTimers();
    if (!pointerInside.current || !enabled) return;
    const eagerLeft = Math.max(0, listChangedAt.current + eagerPreviewMs - Date.now());
    armTimer.current = setTimeout(feed, eagerLeft + feedStartDelayMs);
  }, [cancelTimers, feed, enabled]);

  useEffect(() => {
    if (!enabled) {
      cancelTimers();
      return;
    }
    cursor.current = 0;
    listChangedAt.current = Date.now();
    previewStore.getState().ensurePreviewsForDuration(cards, eagerPreviewMs);
    arm();
  }, [cards, enabled, arm, cancelTimers]);

  useEffect(() => cancelTimers, [cancelTimers]);

  return {
    onPointerEnter: () => {
      pointerInside.current = true;
      arm();
    },
    onPointerLeave: () => {
      pointerInside.current = false;
      cancelTimers();
    },
  };
}
