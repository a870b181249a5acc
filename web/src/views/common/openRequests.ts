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
  return holdingFileChoice(() => openDocumentStore.getState().requestOpenFile(fileId, allFileEntries(workspaceStore.getState().folders)));
}

// The automatic file choice stands aside until `task` has ended.
async function holdingFileChoice<T>(task: () => Promise<T>): Promise<T> {
  countPending(1);
  try {
    return await task();
  } finally {
    countPending(-1);
  }
}

// A rename or a move gives the file a new id. When it was open it stays open under that id, after
// `whenOpen` (which may select the folder it went to); meanwhile no other file is chosen for the
// folder while the tree still lags behind the disk.
export function keepingFileOpen(fileId: string, change: () => Promise<string>, whenOpen?: () => void): Promise<string> {
  return holdingFileChoice(async () => {
    const wasOpen = openDocumentStore.getState().activeFileId === fileId;
    const newId = await change();
    if (wasOpen) {
      whenOpen?.();
      await requestOpenFileById(newId);
    }
    return newId;
  });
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
