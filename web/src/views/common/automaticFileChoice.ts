import type { FileEntry } from "../../data/fileKinds";
import { ALL_FILES_ID, findNode, type WorkspaceFolder } from "../../data/workspaceTree";
import { allFileEntries, folderFileEntries } from "./workspaceFiles";

// Whether a file lies in the selected folder at any depth. Files deeper than the folder's own
// (a search hit, the file restored at start-up) stay open rather than being replaced.
function liesWithin(folders: readonly WorkspaceFolder[], activeFolderId: string | null, file: FileEntry): boolean {
  if (activeFolderId === ALL_FILES_ID) return true;
  if (!activeFolderId) return false;
  if (file.rootFolderId === activeFolderId) return true;
  const root = folders.find((candidate) => candidate.id === file.rootFolderId);
  const folder = root ? findNode(root.tree ?? [], activeFolderId) : null;
  return folder?.kind === "directory" && file.path.startsWith(`${folder.path}/`);
}

// `showFolder`: the file lies below the selected folder, which has none of its own; its own
// folder is then selected and shown in the tree.
const firstToOpen = (files: readonly FileEntry[]) => files.find((file) => file.editable) ?? files[0];

export type FileChoice = { kind: "keep" } | { kind: "open"; file: FileEntry; showFolder?: boolean } | { kind: "close" };

// Which file the window should show for the selected folder; `savedFilePath` is offered only
// on the first run after start-up.
export function chooseFile(
  folders: readonly WorkspaceFolder[],
  activeFolderId: string | null,
  activeFileId: string | null,
  savedFilePath: string | null,
): FileChoice {
  const all = allFileEntries(folders);
  const active = activeFileId === null ? undefined : all.find((file) => file.id === activeFileId);
  if (active && liesWithin(folders, activeFolderId, active)) return { kind: "keep" };
  const files = folderFileEntries(folders, activeFolderId);
  const saved = savedFilePath ? all.find((file) => file.path === savedFilePath) : undefined;
  const target = saved ?? firstToOpen(files);
  if (target) return { kind: "open", file: target };
  // A folder whose notes all live in subfolders is no dead end: it opens on the first of them.
  const deeper = firstToOpen(all.filter((file) => liesWithin(folders, activeFolderId, file)));
  return deeper ? { kind: "open", file: deeper, showFolder: true } : { kind: "close" };
}
