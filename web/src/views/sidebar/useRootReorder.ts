import { useCallback, useEffect, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";
import { workspaceStore } from "../../data/workspaceStore";

export type DropPosition = "before" | "after";

export interface RootDragState {
  draggingId: string | null;
  targetId: string | null;
  position: DropPosition;
}

// A press becomes a drag once the pointer has moved this far in either direction.
export const dragThresholdPx = 5;
// The click the browser sends after a drag's release is not a selection.
const swallowClickMs = 120;

const idle: RootDragState = { draggingId: null, targetId: null, position: "before" };

function dropTargetAt(x: number, y: number, draggedId: string): Omit<RootDragState, "draggingId"> {
  const group = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-root-folder-id]");
  const targetId = group?.dataset.rootFolderId ?? null;
  if (!group || !targetId || targetId === draggedId) return { targetId: null, position: "before" };
  const row = (group.querySelector(".root-row") ?? group).getBoundingClientRect();
  return { targetId, position: y > row.top + row.height / 2 ? "after" : "before" };
}

export function useRootReorder() {
  const [drag, setDrag] = useState<RootDragState>(idle);
  const press = useRef<{ id: string; x: number; y: number; dragging: boolean } | null>(null);
  const swallowClicksUntil = useRef(0);
  const detach = useRef<() => void>(() => {});

  useEffect(() => () => detach.current(), []);

  const onRootPointerDown = useCallback((rootId: string, event: ReactPointerEvent) => {
    if (event.button !== 0) return;
    detach.current();
    press.current = { id: rootId, x: event.clientX, y: event.clientY, dragging: false };
    let latest: RootDragState = idle;

    const onMove = (move: PointerEvent) => {
      const current = press.current;
      if (!current) return;
      if (!current.dragging) {
        if (Math.max(Math.abs(move.clientX - current.x), Math.abs(move.clientY - current.y)) < dragThresholdPx) return;
        current.dragging = true;
      }
      move.preventDefault();
      latest = { draggingId: current.id, ...dropTargetAt(move.clientX, move.clientY, current.id) };
      setDrag(latest);
    };
    const end = (cancelled: boolean) => {
      const current = press.current;
      press.current = null;
      detach.current();
      if (!current?.dragging) return;
      swallowClicksUntil.current = performance.now() + swallowClickMs;
      setDrag(idle);
      if (!cancelled && latest.targetId && latest.targetId !== current.id) {
        workspaceStore.getState().reorderFolders(current.id, latest.targetId, latest.position);
      }
    };
    const onUp = () => end(false);
    const onCancel = () => end(true);
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", onCancel);
    detach.current = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", onCancel);
      detach.current = () => {};
    };
  }, []);

  const isSwallowedClick = useCallback(() => performance.now() < swallowClicksUntil.current, []);

  return { drag, onRootPointerDown, isSwallowedClick };
}
