// Settings and notes for a host-mode window: roots as folders of the temp workspace.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";

export function rootRecord(rootPath, order) {
  return {
    id: rootPath,
    name: path.basename(rootPath),
    path: rootPath,
    order,
    pinned: null,
    hidden: null,
    lastOpenedAt: null,
    tree: null,
  };
}

// `rootNames` become folders of the workspace, added as roots in that order.
export function seededRoots(rootNames) {
  return ({ workspace }) => ({
    rootFolders: rootNames.map((name, order) => rootRecord(path.join(workspace, name), order)),
    selectedRootFolderId: path.join(workspace, rootNames[0]),
    pinnedFilePaths: [],
  });
}

// Writes `files` ({ "Notes/a.md": "text" }) below the workspace.
export async function writeNotes(workspace, files) {
  for (const [relative, text] of Object.entries(files)) {
    const file = path.join(workspace, relative);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, text);
  }
}
