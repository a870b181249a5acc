// Keeps the open file's unsaved text safe while the workspace moves, renames or drops the place
// it lives in. The editor's autosave timer lives here so those actions can stop it first, and a
// timer armed for one place never writes to it once the file lives elsewhere.
import { takeUnreportedEdits } from "./editHandOver";
import { holdsUnsavedEdits, openDocumentStore } from "./openDocumentStore";
import { registerReset } from "./storeReset";
import { isSameOrInside, relocatedPath } from "./workspaceTree";

export const AUTOSAVE_DELAY_MS = 2500;
export const SAVE_FAILED_MESSAGE = "保存失败";

let autosaveTimer: ReturnType<typeof setTimeout> | null = null;

// The open file and the path its text belongs to.
function openFileLocation(): { id: string; path: string } | null {
  const { activeFileId, loadedPaths } = openDocumentStore.getState();
  const path = activeFileId ? loadedPaths[activeFileId] : undefined;
  return activeFileId && path !== undefined ? { id: activeFileId, path } : null;
}

export function cancelAutosave(): void {
  if (autosaveTimer !== null) clearTimeout(autosaveTimer);
  autosaveTimer = null;
}

// (Re)starts the single autosave timer for the open file at `path`.
export function scheduleAutosave(fileId: string, path: string, delayMs = AUTOSAVE_DELAY_MS): void {
  cancelAutosave();
  autosaveTimer = setTimeout(() => {
    autosaveTimer = null;
    const open = openFileLocation();
    if (open?.id !== fileId || open.path !== path) return;
    void openDocumentStore.getState().saveFileContent(fileId, path);
  }, delayMs);
}

// Before the item at `path` is renamed, moved or dropped: when the open file is that item or lies
// inside it, stop the autosave and write its edits now. Rejects when that save fails, so the
// caller stops before touching the disk.
export async function saveOpenFileInside(path: string): Promise<void> {
  takeUnreportedEdits();
  const open = openFileLocation();
  if (!open || !isSameOrInside(open.path, path)) return;
  cancelAutosave();
  if (!holdsUnsavedEdits(open.id)) return;
  const saved = await openDocumentStore.getState().saveFileContent(open.id, open.path);
  if (!saved) throw SAVE_FAILED_MESSAGE;
}

// After `oldPath` became `newPath`: the open file follows when it lived there, under the id
// `idAt` gives for its new path, keeping any text typed meanwhile as an unsaved edit.
export function followOpenFile(oldPath: string, newPath: string, idAt: (path: string) => string): void {
  takeUnreportedEdits();
  const open = openFileLocation();
  if (!open || !isSameOrInside(open.path, oldPath)) return;
  const movedPath = relocatedPath(open.path, oldPath, newPath);
  const movedId = idAt(movedPath);
  const document = openDocumentStore.getState();
  const text = document.contents[open.id];
  const savedText = document.savedContents[open.id];
  if (savedText === undefined) {
    // No text of its own (an image, or nothing loaded yet): reopen it from its new place.
    document.removeContent(open.id);
    document.openFile(movedId);
    return;
  }
  document.hydrateContentAsSaved(movedId, movedPath, savedText);
  if (movedId !== open.id) {
    document.removeContent(open.id);
    document.openFile(movedId);
  }
  if (text !== undefined && text !== savedText) document.updateContent(movedId, text);
}

// After the item at `path` left the workspace: close the open file when it was that item or inside it.
export function closeOpenFileInside(path: string): void {
  const open = openFileLocation();
  if (!open || !isSameOrInside(open.path, path)) return;
  cancelAutosave();
  openDocumentStore.getState().closeFile();
}

registerReset(cancelAutosave);
