import { createStore } from "zustand/vanilla";
import { holdsUnsavedEdits, openDocumentStore, savePathOf } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { takeUnreportedEdits } from "../../data/editHandOver";
import { allFileEntries } from "./workspaceFiles";

// Switches the user asked for and that are still saving the previous file. While one is under
// way the automatic file choice stands aside, so the clicked file wins over the folder's first.
export const openRequestStore = createStore<{ pendingOpens: number }>(() => ({ pendingOpens: 0 }));

const countPending = (delta: number) =>
  openRequestStore.setState({ pendingOpens: openRequestStore.getState().pendingOpens + delta });

// Opens a file through the guarded switch, given the files of the workspace as they are now.
// The editor reports edits after a pause in typing (and a long note's only once it is whole):
// an edit not reported yet goes into the store before the open file changes, or it is lost.
export async function requestOpenFileById(fileId: string): Promise<boolean> {
  takeUnreportedEdits();
  countPending(1);
  try {
    return await openDocumentStore
      .getState()
      .requestOpenFile(fileId, allFileEntries(workspaceStore.getState().folders));
  } finally {
    countPending(-1);
  }
}

// The pending-note rule: nothing new is created while a just-made note is still blank.
export function hasBlankPendingNote(state = openDocumentStore.getState()): boolean {
  const pending = state.pendingEmptyFile;
  return pending !== null && !(state.contents[pending.id] ?? "").trim();
}

export const pendingNoteTitle = "请先输入内容，或切换后自动清理当前空文件";

// Leaves the open file without losing edits: an editable file with unsaved text is saved first,
// and the file stays open when that save fails.
export async function closeActiveFileSaved(): Promise<void> {
  takeUnreportedEdits();
  const documents = openDocumentStore.getState();
  const activeId = documents.activeFileId;
  if (activeId === null) return;
  const savePath = savePathOf(activeId, allFileEntries(workspaceStore.getState().folders));
  if (savePath !== undefined && holdsUnsavedEdits(activeId) && !(await documents.saveFileContent(activeId, savePath))) return;
  if (openDocumentStore.getState().activeFileId === activeId) openDocumentStore.getState().closeFile();
}
