import { openDocumentStore } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { requestOpenFileById } from "../common/openRequests";
import { showToast } from "../shell/toast";
import { holdKeysFor, holdKeysForNewNote, takeHeldKeys } from "./typeAhead";

// A new Markdown note in the selected folder, opened at once for writing.
export async function createNoteInSelectedFolder(): Promise<void> {
  holdKeysForNewNote();
  const id = await workspaceStore
    .getState()
    .createMockDocument(workspaceStore.getState().activeFolderId)
    .catch(() => null);
  if (!id) {
    takeHeldKeys();
    return;
  }
  const opened = await requestOpenFileById(id);
  const pending = openDocumentStore.getState().pendingEmptyFile;
  holdKeysFor({ id, path: pending?.id === id ? pending.path : id });
  if (opened) showToast("已新建 Markdown 笔记");
}
