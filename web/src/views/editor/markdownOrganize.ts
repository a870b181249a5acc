// The one-click clean-up of a Markdown file: pending edits saved, the file re-read and cleaned,
// and, once confirmed, backed up before the cleaned text is written.
import { createStore } from "zustand/vanilla";
import { commandClient } from "../../data/commandClient";
import type { FileEntry } from "../../data/fileKinds";
import { type NormalizeResult, normalizeMarkdown } from "../../data/markdownCleanup";
import { holdsUnsavedEdits, openDocumentStore } from "../../data/openDocumentStore";
import { toolbarTargetStore } from "../../editor/toolbarTarget";
import { showToast } from "../shell/toast";
import { leaveEditing } from "./documentLifecycle";
import { takeUnreportedEdits } from "../../data/editHandOver";

interface OrganizeState {
  file: FileEntry | null;
  result: NormalizeResult | null;
  busy: boolean;
}

export const organizeStore = createStore<OrganizeState>()(() => ({ file: null, result: null, busy: false }));

const isOpen = (file: FileEntry) => openDocumentStore.getState().activeFileId === file.id;

function showAfresh() {
  leaveEditing();
  toolbarTargetStore.getState().setDocumentApi(null);
}

// Edits are saved whenever the text differs from the saved text, whatever the status says (after
// a failed save it reads "error", not "dirty"), so a reload never drops them.
async function saveUnsavedEdits(file: FileEntry): Promise<boolean> {
  takeUnreportedEdits();
  return !holdsUnsavedEdits(file.id) || openDocumentStore.getState().saveFileContent(file.id, file.path);
}

export async function startOrganize(file: FileEntry): Promise<void> {
  if (!(await saveUnsavedEdits(file))) {
    showToast("保存失败，暂不能整理");
    return;
  }
  if (!isOpen(file)) return;
  await openDocumentStore.getState().reloadFileContent(file.id, file.path, file.kind, file.updatedAt);
  const text = openDocumentStore.getState().contents[file.id];
  if (!isOpen(file) || text === undefined) return;
  const result = normalizeMarkdown(text);
  if (!result.changed) {
    showAfresh();
    showToast("当前文档已符合 Quillora 格式，已重新加载");
    return;
  }
  organizeStore.setState({ file, result });
}

export function cancelOrganize(): void {
  organizeStore.setState({ file: null, result: null });
}

export async function applyOrganize(): Promise<void> {
  const { file, result } = organizeStore.getState();
  if (!file || !result) return;
  organizeStore.setState({ busy: true });
  try {
    await commandClient.backupTextFile(file.path);
    const saved = await commandClient.writeTextFile(file.path, result.markdown);
    if (!saved.ok) throw new Error("write failed");
    if (isOpen(file)) {
      openDocumentStore.getState().replaceContentAsSaved(file.id, file.path, result.markdown, saved.updatedAt ?? saved.savedAt);
      showAfresh();
      await openDocumentStore.getState().reloadFileContent(file.id, file.path, file.kind, saved.updatedAt);
    }
    cancelOrganize();
    showToast("已整理 Markdown，原文件已备份");
  } catch {
    showToast("整理失败，原文件未被覆盖");
  } finally {
    organizeStore.setState({ busy: false });
  }
}
