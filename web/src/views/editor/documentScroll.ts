// The document area's scroll: remembered per file, saved as the workspace position, further chunks
// read only while the user scrolls toward the end, edits that keep the view where it was.
import { type RefObject, useEffect, useRef } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { fullContentStore } from "../../data/fullContentStore";
import { lastWorkspaceStateStore } from "../../data/lastWorkspaceStateStore";
import { openDocumentStore } from "../../data/openDocumentStore";
import { readonlyReaderStore } from "../../data/readonlyReaderStore";
import type { ReadonlyEntry } from "../../data/readonlyReaderStore";
import { workspaceStore } from "../../data/workspaceStore";
import { markRestoreApplied, pendingRestorePlan, scrollOnTwoFrames } from "./scrollRestore";

const gestureWindowMs = 1500;
const scrollRestMs = 150;
const nearEndMinimumPx = 160;
const nearEndShare = 0.28;

const distanceToEnd = (area: HTMLElement) => area.scrollHeight - area.scrollTop - area.clientHeight;

function workspacePosition(file: FileEntry, area: HTMLElement | null, editing: boolean) {
  const root = workspaceStore.getState().folders.find((folder) => folder.id === file.rootFolderId);
  return {
    rootFolderPath: root?.path ?? null,
    selectedFolderPath: file.parentFolderPath,
    selectedFilePath: file.path,
    rightEditorScrollTop: area?.scrollTop ?? 0,
    rightEditorScrollHeight: area?.scrollHeight ?? 0,
    rightEditorClientHeight: area?.clientHeight ?? 0,
    editorMode: editing ? ("editing" as const) : ("readonly" as const),
  };
}

function saveWorkspacePosition(file: FileEntry, area: HTMLElement | null, editing: boolean) {
  if (pendingRestorePlan(file.path)) return;
  lastWorkspaceStateStore.getState().scheduleSaveLastWorkspaceState(workspacePosition(file, area, editing));
}

// Hands an edit to the store and then keeps the view: at the end it follows the new end,
// elsewhere it stays where it was.
export function applyEdit(area: HTMLElement | null, fileId: string, text: string): void {
  if (!area) {
    openDocumentStore.getState().updateContent(fileId, text);
    return;
  }
  const kept = area.scrollTop;
  const nearEnd = distanceToEnd(area) <= Math.max(nearEndMinimumPx, area.clientHeight * nearEndShare);
  openDocumentStore.getState().updateContent(fileId, text);
  const settle = () => {
    area.scrollTop = nearEnd ? area.scrollHeight : Math.min(kept, area.scrollHeight - area.clientHeight);
  };
  requestAnimationFrame(() => requestAnimationFrame(settle));
  window.setTimeout(settle, 40);
  window.setTimeout(settle, 120);
}

interface ScrollInputs {
  areaRef: RefObject<HTMLElement | null>;
  file: FileEntry | null;
  entry: ReadonlyEntry | undefined;
  beingEdited: boolean;
  wholeTextShown: boolean;
}

export function useDocumentScroll({ areaRef, file, entry, beingEdited, wholeTextShown }: ScrollInputs) {
  const lastGestureAt = useRef(0);
  const restingReaderWrite = useRef<number | undefined>(undefined);
  const textLoaded = useStore(openDocumentStore, (state) => file !== null && state.contents[file.id] !== undefined);

  // The reader's view shown or grown: back to its stored position.
  const chunkCount = entry?.readonlyChunks.length ?? 0;
  useEffect(() => {
    const area = areaRef.current;
    if (!area || !entry || entry.mode !== "readonly" || beingEdited || wholeTextShown) return;
    scrollOnTwoFrames(area, () => entry.scrollTop);
    // The position is set when the view appears or grows, not on each stored scroll.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [entry?.mode, chunkCount, file?.id]);

  // The whole text on screen: the saved position of the last session, once.
  useEffect(() => {
    const area = areaRef.current;
    if (!area || !file || !wholeTextShown) return;
    const plan = pendingRestorePlan(file.path);
    if (!plan) return;
    scrollOnTwoFrames(
      area,
      () => (plan.scrollTop > 0 ? plan.scrollTop : plan.ratio * (area.scrollHeight - area.clientHeight)),
      () => markRestoreApplied(file.path),
    );
  }, [areaRef, file, wholeTextShown]);

  useEffect(() => {
    if (file) saveWorkspacePosition(file, areaRef.current, beingEdited);
    // Saved when the file or the mode changes; scrolls save on their own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [file?.path, beingEdited]);

  const noteGesture = () => {
    lastGestureAt.current = Date.now();
  };

  const onScroll = () => {
    const area = areaRef.current;
    if (!area || !file || file.kind === "image") return;
    if (!beingEdited && wholeTextShown) {
      // The reader is not on screen, and every write of its entry renders the pane anew (with a
      // text area of megabytes, a frame's worth per scroll event): it takes the place at rest.
      const scrollTop = area.scrollTop;
      window.clearTimeout(restingReaderWrite.current);
      restingReaderWrite.current = window.setTimeout(() => readonlyReaderStore.getState().updateScrollTop(file, scrollTop), scrollRestMs);
    } else if (!beingEdited) readonlyReaderStore.getState().updateScrollTop(file, area.scrollTop);
    if (textLoaded) fullContentStore.getState().updateScrollTop(file, area.scrollTop);
    saveWorkspacePosition(file, area, beingEdited);
    const userScrolled = Date.now() - lastGestureAt.current < gestureWindowMs;
    if (!beingEdited && !wholeTextShown && userScrolled && distanceToEnd(area) < 3 * area.clientHeight) {
      void readonlyReaderStore.getState().loadNextReadonlyChunk(file).catch(() => undefined);
    }
  };

  return { onScroll, onWheel: noteGesture, onTouchMove: noteGesture, onPointerDown: noteGesture };
}
