// Following what other programs change in the watched roots: the open file is flagged (and
// follows the disk when it holds no unsaved edits), and once a burst of changes has settled
// the trees and the Recently Deleted list are read again, once.
import { commandClient } from "./commandClient";
import { openDocumentStore } from "./openDocumentStore";
import type { FileWatchEvent } from "./records";
import { recentlyDeletedStore } from "./recentlyDeletedStore";
import { workspaceStore } from "./workspaceStore";
import { rescueUnsavedWords } from "./unsavedWordsRescue";
import { findNodeWhere, isSameOrInside } from "./workspaceTree";

export const settleDelayMs = 500;

// An event is the app's own echo when it names at least one path and every one is a place the
// app just moved or renamed something from or to, or a file as the app's own recent write left it.
export async function isOwnEcho(event: FileWatchEvent): Promise<boolean> {
  const written = event.paths.filter((path) => !commandClient.wasRecentlyMoved(path));
  if (event.paths.length === 0 || !written.every((path) => commandClient.wasRecentlyWritten(path))) return false;
  for (const path of written) if (!(await commandClient.isOwnWriteEcho(path))) return false;
  return true;
}

// The open file as the workspace lists it now, or null.
function openFile(): { id: string; path: string; rootPath: string } | null {
  const activeId = openDocumentStore.getState().activeFileId;
  if (activeId === null) return null;
  for (const root of workspaceStore.getState().folders) {
    const node = findNodeWhere(root.tree ?? [], (candidate) => candidate.kind === "file" && candidate.id === activeId);
    if (node) return { id: node.id, path: node.path, rootPath: root.path };
  }
  return null;
}

// Subscribes to the changes under `rootPaths`; the answer ends the subscription, also one
// that is only established afterwards, so at most one stays live.
export function followExternalChanges(rootPaths: readonly string[]): () => void {
  const watched = [...rootPaths];
  let ended = false;
  let stopListening: (() => void) | null = null;
  let settleTimer: ReturnType<typeof setTimeout> | undefined;
  let changedPaths = new Set<string>();

  const settle = async () => {
    settleTimer = undefined;
    const changed = changedPaths;
    changedPaths = new Set();
    const documents = openDocumentStore.getState();
    const open = openFile();
    const touched = open !== null && [...changed].some((path) => isSameOrInside(open.path, path));
    // Unsaved words of a file that went away are on disk again before the rescan looks.
    const rescued = touched && (await rescueUnsavedWords(open, [...changed]));
    // Started before the rescan, so the rescan finds the open file's text already followed.
    if (open && changed.has(open.path) && !rescued) void documents.followDiskChange(open.id, open.path);
    documents.forgetContentsAtPaths([...changed].filter((path) => path !== open?.path));
    void workspaceStore.getState().refreshAllRootFolders().catch(() => undefined);
    void recentlyDeletedStore.getState().loadRecentlyDeleted(watched);
  };

  const onEvent = async (event: FileWatchEvent) => {
    if ((await isOwnEcho(event)) || ended) return;
    const documents = openDocumentStore.getState();
    // Any text the app holds for a changed file is now older than the disk: whichever save
    // writes it next keeps the other program's version as a backup first.
    const loaded = new Set(Object.values(documents.loadedPaths));
    for (const path of event.paths) if (loaded.has(path)) documents.markChangedOnDisk(path);
    const open = openFile();
    if (open && event.paths.includes(open.path)) documents.setSaveStatus("external-changed");
    for (const path of event.paths) changedPaths.add(path);
    clearTimeout(settleTimer);
    settleTimer = setTimeout(() => void settle(), settleDelayMs);
  };

  void recentlyDeletedStore.getState().loadRecentlyDeleted(watched);
  commandClient.watchPaths(watched, (event) => void onEvent(event)).then(
    (stop) => {
      if (ended) stop?.();
      else stopListening = stop;
    },
    // A refused subscription leaves the app without watching, silently.
    () => undefined,
  );

  return () => {
    ended = true;
    clearTimeout(settleTimer);
    stopListening?.();
  };
}
