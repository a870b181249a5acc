import { commandClient } from "../../data/commandClient";
import type { FileEntry } from "../../data/fileKinds";
import { DEFAULT_FOLDER_NAME } from "../../data/workspaceNodeActions";
import { workspaceStore } from "../../data/workspaceStore";
import { ALL_FILES_ID } from "../../data/workspaceTree";
import { validateNodeName } from "../dialogs/nodeName";
import type { RenameRequest } from "../dialogs/RenameDialog";
import { showToast } from "../shell/toast";
import { failureText } from "./failureText";
import { keepingFileOpen, requestOpenFileById } from "./openRequests";

// The desktop's file manager shows a file selected in its folder and opens a folder itself.
export async function revealInFileManager(path: string, kind: "file" | "directory"): Promise<void> {
  try {
    await commandClient.revealInFinder(path);
    showToast(kind === "file" ? "已在文件管理器中显示" : "已在文件管理器中打开");
  } catch (failure) {
    showToast(`无法在文件管理器中打开：${failureText(failure)}`);
  }
}

// Host failures of the tree's own menus are not reported; the views simply stay as they were.
async function quietly<T>(action: () => Promise<T>): Promise<T | null> {
  try {
    return await action();
  } catch {
    return null;
  }
}

export async function duplicateWithToast(file: Pick<FileEntry, "id" | "rootFolderId">): Promise<void> {
  try {
    const copyId = await workspaceStore.getState().duplicateFile(file.id);
    if (commandClient.isHostAvailable) await quietly(() => workspaceStore.getState().refreshRootFolder(file.rootFolderId));
    showToast(copyId ? "已在同一文件夹复制文件" : "复制失败");
  } catch {
    showToast("复制文件失败");
  }
}

export async function togglePinWithToast(file: { id: string; pinned?: boolean | null }): Promise<void> {
  const wasPinned = Boolean(file.pinned);
  try {
    workspaceStore.getState().togglePinnedFile(file.id);
  } catch (refusal) {
    showToast(String(refusal));
    return;
  }
  showToast(wasPinned ? "已取消置顶" : "已置顶文件");
}

export function pinLabelFor(file: { pinned?: boolean | null }): string {
  return file.pinned ? "取消置顶" : "置顶文件";
}

export async function createNoteWithToast(targetId: string, targetName: string): Promise<void> {
  const id = await quietly(() => workspaceStore.getState().createMockFile(targetId));
  if (!id) return;
  await requestOpenFileById(id);
  showToast(`已在“${targetName}”下新建文件`);
}

// The browser prompt for a folder name: an empty or cancelled answer takes the default name.
// The host judges a typed name and its refusal is shown; without a host, the refusals the host
// would make of path separators and dot names are made here.
export async function createFolderWithToast(targetId: string, targetName: string): Promise<void> {
  const answer = window.prompt("新建文件夹名称", DEFAULT_FOLDER_NAME) ?? "";
  const problem = !commandClient.isHostAvailable && answer.trim() ? validateNodeName(answer) : "";
  if (problem) return showToast(problem);
  try {
    const id = await workspaceStore.getState().createMockSubfolder(targetId, answer);
    if (id) showToast(`已在“${targetName}”下新建文件夹`);
  } catch (failure) {
    showToast(failureText(failure));
  }
}

// Renaming a file from any of its menus; the open file keeps its place in the editor.
export function fileRenameRequest(file: { id: string; path: string; name: string }): RenameRequest {
  return {
    title: "重命名文件",
    initialName: file.name,
    kind: "file",
    onRename: async (name) => {
      await keepingFileOpen(file.id, () => workspaceStore.getState().renameFile(file.path, name));
      showToast("已重命名文件");
    },
  };
}

// Moving a file into another folder of its root. An open file stays open, and unless all files
// are listed its new folder is selected, so the list still shows it.
export async function moveFileWithToast(file: Pick<FileEntry, "id">, folder: { id: string; name: string }): Promise<void> {
  const selectNewFolder = () => {
    const workspace = workspaceStore.getState();
    if (workspace.activeFolderId !== ALL_FILES_ID) workspace.selectFolder(folder.id);
  };
  try {
    await keepingFileOpen(file.id, () => workspaceStore.getState().moveNode(file.id, folder.id), selectNewFolder);
    showToast(`已移动到“${folder.name}”`);
  } catch (failure) {
    showToast(failureText(failure));
  }
}
