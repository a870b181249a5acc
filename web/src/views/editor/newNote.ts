import { workspaceStore } from "../../data/workspaceStore";
import { requestOpenFileById } from "../common/openRequests";
import { showToast } from "../shell/toast";
import { holdKeysForNewNote, takeHeldKeys } from "./typeAhead";

// A new Markdown note in the selected folder, opened at once for writing.
export async function createNoteInSelectedFolder(): Promise<void> {
  holdKeysForNewNote();
  const id = await workspaceStore
    .getState()
    .createMockDocument(workspaceStore.getState().activeFolderId)
    .catch(() => null);
  if (!id || !(await requestOpenFileById(id))) {
    takeHeldKeys();
    return;
  }
  showToast("已新建 Markdown 笔记");
}
