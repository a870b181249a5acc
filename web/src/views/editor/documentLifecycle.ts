// The life of the open document on screen: shown read-only from its first chunk, its whole text
// loaded in the background, editing entered on a click and left on request, edits saved 2500 ms
// after the last change.
import { useEffect, useRef } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { fullContentStore } from "../../data/fullContentStore";
import { takeUnreportedEdits } from "../../data/editHandOver";
import { cancelAutosave, scheduleAutosave } from "../../data/openDocumentGuard";
import { holdsUnsavedEdits, openDocumentStore } from "../../data/openDocumentStore";
import { readonlyReaderStore } from "../../data/readonlyReaderStore";
import type { EnterEditRequest } from "../../editor/editorCommands";
import { loadMarkdownEditorLibrary } from "../../editor/MarkdownEditor";
import { toolbarTargetStore } from "../../editor/toolbarTarget";
import { dropHeldKeysUnlessFor, holdKeysUntilCaret } from "./caretCarry";
import { keysHeldFor } from "./typeAhead";
import { editorPaneStore } from "./editorPaneStore";
import { restoreOptionsFor } from "./scrollRestore";

const editingBodyClass = "quillora-editor-mode-editing";

const isOpen = (file: FileEntry) => openDocumentStore.getState().activeFileId === file.id;
// A just-created note: blank, or with the keys typed for it still waiting for its editor.
const isPendingNote = (file: FileEntry) => openDocumentStore.getState().pendingEmptyFile?.id === file.id || keysHeldFor(file.id);

export function leaveEditing(): void {
  editorPaneStore.getState().setEditingFileId(null);
}

// Reads the whole text through the cache and seeds the store with it, unless the user has edits.
async function loadWholeText(file: FileEntry, stillWanted: () => boolean = () => true): Promise<boolean> {
  try {
    const known = openDocumentStore.getState().savedContents[file.id];
    const text = await fullContentStore.getState().ensureFullFileLoaded(file);
    if (!isOpen(file) || !stillWanted()) return false;
    takeUnreportedEdits();
    // A text taken in while this read ran (another program's version followed, a save) is newer.
    const takenMeanwhile = openDocumentStore.getState().savedContents[file.id] !== known;
    if (!takenMeanwhile && !holdsUnsavedEdits(file.id) && openDocumentStore.getState().saveStatus !== "dirty") {
      openDocumentStore.getState().hydrateContentAsSaved(file.id, file.path, text, file.updatedAt);
    }
    return true;
  } catch {
    return false;
  }
}

const hasCachedText = (file: FileEntry) => !!fullContentStore.getState().getEntry(file)?.content;

export async function enterEditingFromReadonly(file: FileEntry, request: EnterEditRequest): Promise<void> {
  if (file.kind === "markdown") holdKeysUntilCaret(file.id);
  const pane = editorPaneStore.getState();
  pane.setEnterEditRequest(request);
  pane.setVisuallyReadyFileId(null);
  if (!(await loadWholeText(file))) return dropHeldKeysUnlessFor(null);
  await openDocumentStore.getState().loadFileContent(file.id, file.path, file.kind, file.updatedAt);
  if (isOpen(file)) editorPaneStore.getState().setEditingFileId(file.id);
}

export async function saveAndLeaveEditing(file: FileEntry): Promise<void> {
  takeUnreportedEdits();
  if (holdsUnsavedEdits(file.id) || openDocumentStore.getState().saveStatus === "dirty") {
    await openDocumentStore.getState().saveFileContent(file.id, file.path);
  }
  leaveEditing();
}

export function useDocumentLifecycle(file: FileEntry | null, editable: boolean): { beingEdited: boolean } {
  const editingFileId = useStore(editorPaneStore, (state) => state.editingFileId);
  const saveStatus = useStore(openDocumentStore, (state) => state.saveStatus);
  const text = useStore(openDocumentStore, (state) => (file ? state.contents[file.id] : undefined));
  const unsaved = useStore(openDocumentStore, (state) => file !== null && holdsUnsavedEdits(file.id, state));
  const beingEdited = file !== null && editable && editingFileId === file.id;
  const fileId = file?.id ?? null;

  // A different file: leave editing (a just-created note is edited at once) and forget the old editor.
  useEffect(() => {
    dropHeldKeysUnlessFor(fileId);
    const pane = editorPaneStore.getState();
    pane.setEditingFileId(file && isPendingNote(file) ? file.id : null);
    pane.setVisuallyReadyFileId(null);
    pane.setEnterEditRequest(null);
    toolbarTargetStore.getState().setDocumentApi(null);
    // Only a change of file resets the pane.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fileId]);

  // Showing a file, and again after each new version of it.
  useEffect(() => {
    if (!file) return;
    const documents = openDocumentStore.getState();
    if (isPendingNote(file)) {
      editorPaneStore.getState().setEditingFileId(file.id);
      void documents.loadFileContent(file.id, file.path, file.kind);
      return;
    }
    if (file.kind === "image") {
      void documents.loadFileContent(file.id, file.path, file.kind);
      return;
    }
    if (file.kind === "markdown") void loadMarkdownEditorLibrary();
    void readonlyReaderStore.getState().openReadonlyFile(file, restoreOptionsFor(file));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [file?.id, file?.path, file?.updatedAt]);

  // The whole text of an editable file, in the background, so the paper switches to its editor.
  useEffect(() => {
    if (!file || !editable || file.kind === "image" || isPendingNote(file)) return;
    const documents = openDocumentStore.getState();
    const cached = fullContentStore.getState().getEntry(file)?.content;
    const loaded = documents.loadedPaths[file.id] === file.path && documents.contents[file.id] !== undefined;
    if (cached && !loaded && file.kind === "markdown") {
      documents.hydrateContentAsSaved(file.id, file.path, cached, file.updatedAt);
      return;
    }
    if (!hasCachedText(file)) void loadWholeText(file);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [file?.id, file?.path, file?.updatedAt, editable]);

  useEffect(() => {
    document.body.classList.toggle(editingBodyClass, beingEdited);
    return () => document.body.classList.remove(editingBodyClass);
  }, [beingEdited]);

  useEffect(() => {
    if (!file) return;
    const onExit = () => {
      if (editorPaneStore.getState().editingFileId === file.id && editable) void saveAndLeaveEditing(file);
    };
    window.addEventListener("quillora:exit-editing", onExit);
    return () => window.removeEventListener("quillora:exit-editing", onExit);
  }, [file, editable]);

  // Every change of the text while dirty restarts the timer. Another program's write does not
  // stop it: the save then keeps that version as a backup before it writes.
  useEffect(() => {
    const armed = saveStatus === "dirty" || (saveStatus === "external-changed" && unsaved);
    if (!file || !beingEdited || !armed) return;
    scheduleAutosave(file.id, file.path);
    return cancelAutosave;
  }, [file, beingEdited, saveStatus, text, unsaved]);

  return { beingEdited };
}

const hoverStartDelayMs = 500;
const hoverPrefetchMs = 1000;

// Hovering the document prepares the whole text a moment after the file was shown.
export function useHoverPrefetch(file: FileEntry | null, editable: boolean, shownAt: number) {
  const inside = useRef(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), [file?.id]);
  return {
    onPointerEnter: () => {
      inside.current = true;
      window.clearTimeout(timer.current);
      if (!file || !editable || file.kind === "image") return;
      const wait = Math.max(0, shownAt + hoverStartDelayMs - Date.now()) + hoverPrefetchMs;
      timer.current = window.setTimeout(() => {
        if (inside.current && !hasCachedText(file)) void loadWholeText(file, () => inside.current);
      }, wait);
    },
    onPointerLeave: () => {
      inside.current = false;
      window.clearTimeout(timer.current);
    },
  };
}
