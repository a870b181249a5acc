// The application's own keys. They take only what nobody handled before them (the editor
// handles its keys first and marks them), so typing in a note never triggers them.
import { useEffect } from "react";
import { hasBlankPendingNote, pendingNoteTitle } from "../common/openRequests";
import { createNoteInSelectedFolder } from "../editor/newNote";
import { savePendingEdits } from "../editor/quitFlush";
import { showToast } from "./toast";

export const shortcutKeys = {
  newNote: "Ctrl+N",
  save: "Ctrl+S",
  search: "Ctrl+Shift+F",
  rename: "F2",
  moveToRecentlyDeleted: "Delete",
} as const;

export const workspaceSearchFieldId = "workspace-search-field";

export function focusWorkspaceSearch(): void {
  const field = document.getElementById(workspaceSearchFieldId);
  if (field instanceof HTMLInputElement) {
    field.focus();
    field.select();
  }
}

function newNoteFromKeyboard(): void {
  if (hasBlankPendingNote()) showToast(pendingNoteTitle);
  else void createNoteInSelectedFolder();
}

export function useAppShortcuts(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing || event.altKey || !(event.ctrlKey || event.metaKey)) return;
      const key = event.key.toLowerCase();
      const action =
        key === "n" && !event.shiftKey
          ? newNoteFromKeyboard
          : key === "s" && !event.shiftKey
            ? () => void savePendingEdits()
            : key === "f" && event.shiftKey
              ? focusWorkspaceSearch
              : null;
      if (!action) return;
      event.preventDefault();
      action();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

// Keys that move through a list of rows: the next row's index, or null for other keys.
export function movedIndex(key: string, index: number, count: number): number | null {
  if (count === 0) return null;
  if (key === "ArrowDown") return Math.min(count - 1, index + 1);
  if (key === "ArrowUp") return Math.max(0, index - 1);
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  return null;
}
