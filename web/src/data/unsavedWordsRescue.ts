// Another program deleted, moved or renamed the open file (or a folder above it) while it held
// unsaved words: the words are written back, to the file's new place when the watcher saw where
// it went, else to its old path, recreating the folders it lived in.
import { commandClient } from "./commandClient";
import { takeUnreportedEdits } from "./editHandOver";
import { type WordsKeptDetail, announce, holdsUnsavedEdits, openDocumentStore, wordsKeptEvent } from "./openDocumentStore";
import { workspaceStore } from "./workspaceStore";
import { findNodeByPath, isSameOrInside, parentPathOf, relocatedPath } from "./workspaceTree";

const existenceProbeBytes = 256;

async function exists(path: string): Promise<boolean> {
  try {
    await commandClient.readFileChunk(path, 0, existenceProbeBytes);
    return true;
  } catch {
    return false;
  }
}

// Where the file went: a changed path (or the file's place under a changed folder) that now
// holds the text the open file had on disk.
async function renamedPlace(path: string, savedText: string, changedPaths: readonly string[]): Promise<string | null> {
  const departures = changedPaths.filter((changed) => isSameOrInside(path, changed));
  for (const departed of departures) {
    for (const arrival of changedPaths) {
      if (departures.includes(arrival)) continue;
      const candidate = relocatedPath(path, departed, arrival);
      const text = await commandClient.readTextFile(candidate).catch(() => null);
      if (text === savedText) return candidate;
    }
  }
  return null;
}

// Recreates the missing folders between `rootPath`'s parent and the file's folder.
async function recreateFolders(filePath: string, rootPath: string): Promise<void> {
  const folders: string[] = [];
  for (let folder = parentPathOf(filePath); isSameOrInside(folder, rootPath); folder = parentPathOf(folder)) folders.unshift(folder);
  for (const folder of folders) {
    // An existing folder answers an error; only the missing ones are made.
    await commandClient.createChildFolder(parentPathOf(folder), folder.slice(parentPathOf(folder).length + 1)).catch(() => undefined);
  }
}

async function writeRecreating(path: string, text: string, rootPath: string): Promise<boolean> {
  const written = await commandClient.writeTextFile(path, text).catch(() => null);
  if (written?.ok) return true;
  await recreateFolders(path, rootPath);
  return (await commandClient.writeTextFile(path, text).catch(() => null))?.ok ?? false;
}

// Opens the file at `path` in the very update that first lists it, so no view picks another file
// while the tree lacks the old one and not yet the new one.
function openWhenListed(oldId: string, path: string): void {
  const stop = workspaceStore.subscribe((state, previous) => {
    if (state.folders === previous.folders) return;
    stop();
    if (!state.folders.some((root) => findNodeByPath(root.tree ?? [], path))) return;
    const documents = openDocumentStore.getState();
    if (documents.activeFileId !== oldId) return;
    documents.removeContent(oldId);
    documents.openFile(path);
  });
}

// True when the open file was gone and its words were written somewhere; the caller reads the
// trees again afterwards.
export async function rescueUnsavedWords(open: { id: string; path: string; rootPath: string }, changedPaths: readonly string[]): Promise<boolean> {
  takeUnreportedEdits();
  if (!holdsUnsavedEdits(open.id) || (await exists(open.path))) return false;
  const savedText = openDocumentStore.getState().savedContents[open.id] ?? "";
  const renamedTo = await renamedPlace(open.path, savedText, changedPaths);
  const target = renamedTo ?? open.path;
  // Keys typed while the disk was looked at go too.
  takeUnreportedEdits();
  const text = openDocumentStore.getState().contents[open.id] ?? "";
  if (!(await writeRecreating(target, text, open.rootPath))) return false;
  const documents = openDocumentStore.getState();
  documents.forgetChangeOnDisk(open.path);
  documents.replaceContentAsSaved(renamedTo ?? open.id, target, text);
  if (renamedTo) openWhenListed(open.id, renamedTo);
  announce<WordsKeptDetail>(wordsKeptEvent, { how: renamedTo ? "written-to-renamed" : "written-back", path: open.path, keptAt: target });
  return true;
}
