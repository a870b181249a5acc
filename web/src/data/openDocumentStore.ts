// The open file, the text of every loaded file, the text as last saved, and the save status.
import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { takeUnreportedEdits } from "./editHandOver";
import type { FileEntry, FileKind } from "./fileKinds";
import { contradicts, fullContentStore } from "./fullContentStore";
import { previewStore } from "./previewStore";
import { readonlyReaderStore } from "./readonlyReaderStore";
import { sampleContents } from "./sampleWorkspace";
import { utf8ByteLength, withoutKey } from "./storeHelpers";
import { registerReset } from "./storeReset";

export type SaveStatus = "idle" | "dirty" | "saving" | "saved" | "error" | "external-changed";

export const saveStatusLabels: Readonly<Record<SaveStatus, string>> = {
  idle: "自动保存",
  dirty: "自动保存",
  saving: "正在保存",
  saved: "已保存",
  error: "保存失败",
  "external-changed": "文件已在外部更改",
};

export interface PendingEmptyFile {
  id: string;
  path: string;
  rootFolderId: string;
}

export const fileSavedEvent = "quillora:file-saved";
export const pendingEmptyFileClearedEvent = "quillora:pending-empty-file-cleared";

export interface FileSavedDetail {
  path: string;
  updatedAt: string | null;
  size: number;
}

// Told when the app kept words another program would have made it lose: the other program's
// version backed up before a save overwrote it, or unsaved words written back to a file that
// was deleted, moved or renamed.
export const wordsKeptEvent = "quillora:words-kept";

export interface WordsKeptDetail {
  how: "other-version-backed-up" | "written-back" | "written-to-renamed";
  path: string;
  // The backup's path, or the file the words went to.
  keptAt: string;
}

export interface PendingEmptyFileClearedDetail extends PendingEmptyFile {
  deleted: boolean;
}

type TextMap = Readonly<Record<string, string>>;
type VersionedFile = Pick<FileEntry, "id" | "path" | "updatedAt">;

export interface OpenDocumentState {
  activeFileId: string | null;
  contents: TextMap;
  savedContents: TextMap;
  loadedPaths: TextMap;
  // The modification time each loaded text belongs to, when the loader knew it.
  loadedVersions: Readonly<Record<string, string | null>>;
  pendingEmptyFile: PendingEmptyFile | null;
  saveStatus: SaveStatus;
  savedAt: string | null;
  // Files another program changed since the app last read or backed them up: the next save
  // backs the other program's version up before it overwrites it.
  changedOnDiskPaths: readonly string[];
  // Counts, per file, the texts taken from the disk over the one shown: editors that read
  // their text once are made anew when it changes.
  diskRevisions: Readonly<Record<string, number>>;

  openFile: (fileId: string) => void;
  requestOpenFile: (fileId: string, fileEntries: readonly Pick<FileEntry, "id" | "path" | "editable">[]) => Promise<boolean>;
  closeFile: () => void;
  markPendingEmptyFile: (pending: PendingEmptyFile) => void;
  clearPendingEmptyFile: () => void;
  discardPendingEmptyFile: () => Promise<boolean>;
  runAfterPendingCleanup: <T>(action: () => Promise<T>) => Promise<T>;
  loadFileContent: (fileId: string, path: string, kind: FileKind, updatedAt?: string | null) => Promise<void>;
  reloadFileContent: (fileId: string, path: string, kind: FileKind, updatedAt?: string | null) => Promise<void>;
  // One request, so that it also goes out as the page goes away: the host keeps another
  // program's version before it writes.
  saveFileContent: (fileId: string, path: string) => Promise<boolean>;
  updateContent: (fileId: string, text: string) => void;
  // The editor's first-key notice: the text changed, its Markdown follows after a pause.
  markEdited: (fileId: string) => void;
  addContent: (fileId: string, text: string) => void;
  // `version`: the file's modification time the text was read at, when known.
  hydrateContentAsSaved: (fileId: string, path: string, text: string, version?: string | null) => void;
  replaceContentAsSaved: (fileId: string, path: string, text: string, savedAt?: string) => void;
  removeContent: (fileId: string) => void;
  forgetChangedContents: (files: readonly VersionedFile[]) => void;
  forgetContentsAtPaths: (paths: readonly string[]) => void;
  markChangedOnDisk: (path: string) => void;
  // Keys held for a new note before its editor took them: they join its text, and an editor
  // already built from the text without them is built anew.
  showHeldKeys: (fileId: string, keys: string) => void;
  // Keys typed into an editor built from a version the store has since replaced with the disk's:
  // they win, the disk's version is backed up at the next save, and the editor is built anew.
  keepEditsOverDiskVersion: (fileId: string, path: string, text: string) => void;
  forgetChangeOnDisk: (path: string) => void;
  followDiskChange: (fileId: string, path: string) => Promise<void>;
  setSaveStatus: (status: SaveStatus) => void;
  markSaved: (savedAt?: string) => void;
}


const nowIso = () => new Date().toISOString();

export function announce<T>(event: string, detail: T): void {
  window.dispatchEvent(new CustomEvent<T>(event, { detail }));
}

function initialFields() {
  const contents: TextMap = commandClient.isHostAvailable ? {} : { ...sampleContents };
  return {
    activeFileId: null,
    contents,
    savedContents: contents,
    loadedPaths: {},
    loadedVersions: {},
    pendingEmptyFile: null,
    saveStatus: "idle" as SaveStatus,
    savedAt: null,
    changedOnDiskPaths: [] as readonly string[],
    diskRevisions: {},
  };
}

export const openDocumentStore = createStore<OpenDocumentState>()((set, get) => {
  const recordText = (fileId: string, path: string, text: string, version: string | null) =>
    set((state) => ({
      contents: { ...state.contents, [fileId]: text },
      savedContents: { ...state.savedContents, [fileId]: text },
      loadedPaths: { ...state.loadedPaths, [fileId]: path },
      loadedVersions: { ...state.loadedVersions, [fileId]: version },
    }));

  const leftPathOf = (fileId: string) => {
    const state = get();
    return state.activeFileId !== fileId && state.pendingEmptyFile?.id !== fileId ? state.loadedPaths[fileId] : undefined;
  };
  // Keys that reach the store for a note already left: no autosave or leave is coming for that
  // note any more, so they are saved now.
  const saveIfLeft = (fileId: string) => {
    const path = leftPathOf(fileId);
    const state = get();
    if (path !== undefined && state.contents[fileId] !== state.savedContents[fileId]) void get().saveFileContent(fileId, path);
  };

  // Another program changed these files: their stored texts (and cached whole texts) are
  // stale. The open file with unsaved edits is kept; the external-change handling decides.
  const forgetTexts = (fileIds: readonly string[]) => {
    // Keys the editor holds make the open file's text unsaved: they must be counted first.
    takeUnreportedEdits();
    const state = get();
    const stale = fileIds.filter((id) => id in state.contents && !(id === state.activeFileId && holdsUnsavedEdits(id, state)));
    if (stale.length === 0) return;
    for (const id of stale) if (state.loadedPaths[id]) fullContentStore.getState().invalidatePath(state.loadedPaths[id]);
    const drop = <V,>(map: Readonly<Record<string, V>>) => stale.reduce((rest, id) => withoutKey(rest, id), map as Record<string, V>);
    set({
      contents: drop(state.contents),
      savedContents: drop(state.savedContents),
      loadedPaths: drop(state.loadedPaths),
      loadedVersions: drop(state.loadedVersions),
    });
  };

  // After a save by any route: the other stores forget the old text, the workspace hears of it.
  const publishSavedText = (path: string, text: string, updatedAt: string | null) => {
    const size = utf8ByteLength(text);
    fullContentStore.getState().upsertContent({ path, updatedAt, size }, text);
    readonlyReaderStore.getState().invalidatePath(path);
    previewStore.getState().removePreview(path);
    announce<FileSavedDetail>(fileSavedEvent, { path, updatedAt, size });
  };

  // A text taken from the disk over the one an editor shows: that editor is made anew.
  const takeDiskRevision = (fileId: string) =>
    set((state) => ({ diskRevisions: { ...state.diskRevisions, [fileId]: (state.diskRevisions[fileId] ?? 0) + 1 } }));

  const forgetChangeOnDisk = (path: string) =>
    set((state) => ({ changedOnDiskPaths: state.changedOnDiskPaths.filter((changed) => changed !== path) }));

  // What a save's text is based on: another program's version is on disk when the watcher said so
  // (""), or when the file no longer has the time its text was read or last saved at, which the
  // host compares as it writes; the watcher's report may still be coming.
  const basisOf = (fileId: string, path: string): string | undefined =>
    get().changedOnDiskPaths.includes(path) ? "" : (get().loadedVersions[fileId] ?? undefined);

  // The badge speaks of the open file: a save of a note already left changes nothing there.
  const badgeOf = (fileId: string, badge: Pick<Partial<OpenDocumentState>, "saveStatus" | "savedAt">) =>
    get().activeFileId === fileId ? badge : {};

  return {
    ...initialFields(),

    openFile(fileId) {
      takeUnreportedEdits();
      set({ activeFileId: fileId, saveStatus: holdsUnsavedEdits(fileId, get()) ? "dirty" : "idle", savedAt: null });
    },

    async requestOpenFile(fileId, fileEntries) {
      const activeId = get().activeFileId;
      if (activeId !== null && activeId !== fileId) {
        const savePath = savePathOf(activeId, fileEntries, get());
        // Again while keys typed during a save are still waiting: none is left behind.
        const unsaved = () => (takeUnreportedEdits(), holdsUnsavedEdits(activeId, get()));
        while (savePath !== undefined && unsaved()) if (!(await get().saveFileContent(activeId, savePath))) return false;
      }
      get().openFile(fileId);
      return true;
    },

    closeFile() {
      takeUnreportedEdits();
      set({ activeFileId: null, saveStatus: "idle", savedAt: null });
    },

    markPendingEmptyFile(pending) {
      recordText(pending.id, pending.path, "", null);
      set((state) => ({ pendingEmptyFile: pending, saveStatus: state.activeFileId === pending.id ? "idle" : state.saveStatus }));
    },

    clearPendingEmptyFile() {
      set({ pendingEmptyFile: null });
    },

    async discardPendingEmptyFile() {
      takeUnreportedEdits();
      const pending = get().pendingEmptyFile;
      if (!pending) return false;
      if ((get().contents[pending.id] ?? "").trim()) {
        set({ pendingEmptyFile: null });
        return false;
      }
      set((state) => ({
        contents: withoutKey(state.contents, pending.id),
        savedContents: withoutKey(state.savedContents, pending.id),
        loadedPaths: withoutKey(state.loadedPaths, pending.id),
        loadedVersions: withoutKey(state.loadedVersions, pending.id),
        pendingEmptyFile: null,
        ...(state.activeFileId === pending.id ? { activeFileId: null, saveStatus: "idle" as SaveStatus } : {}),
      }));
      const deleted = await commandClient.deleteEmptyFileIfExists(pending.path).catch(() => false);
      announce<PendingEmptyFileClearedDetail>(pendingEmptyFileClearedEvent, { ...pending, deleted });
      return deleted;
    },

    async runAfterPendingCleanup(action) {
      try {
        await get().discardPendingEmptyFile();
      } catch {
        set({ pendingEmptyFile: null });
      }
      return action();
    },

    async loadFileContent(fileId, path, kind, updatedAt = null) {
      if (kind === "image") {
        set((state) => ({ contents: { ...state.contents, [fileId]: path }, loadedPaths: { ...state.loadedPaths, [fileId]: path } }));
        return;
      }
      const { loadedPaths, contents } = get();
      if (loadedPaths[fileId] === path && contents[fileId] !== undefined) return;
      try {
        const cached = fullContentStore.getState().getEntry({ path, updatedAt });
        let text = cached?.content;
        if (text === undefined) {
          text = await commandClient.readTextFile(path, fileId);
          fullContentStore.getState().upsertContent({ path, updatedAt }, text);
          forgetChangeOnDisk(path);
        }
        // Keys that went into the store while the file was being read (a new note's first keys,
        // as the watcher had it read anew) stay, unsaved over the text read.
        const typed = get().contents[fileId];
        const typedMeanwhile = typed !== undefined && typed !== contents[fileId] && typed !== get().savedContents[fileId];
        recordText(fileId, path, text, updatedAt ?? cached?.updatedAt ?? null);
        if (typedMeanwhile) {
          set((state) => ({ contents: { ...state.contents, [fileId]: typed } }));
          saveIfLeft(fileId);
        } else if (get().activeFileId === fileId) set({ saveStatus: "idle" });
      } catch {
        set({ saveStatus: "error" });
      }
    },

    async reloadFileContent(fileId, path, kind, updatedAt = null) {
      takeUnreportedEdits();
      fullContentStore.getState().invalidatePath(path);
      set((state) => ({
        contents: withoutKey(state.contents, fileId),
        loadedPaths: withoutKey(state.loadedPaths, fileId),
        loadedVersions: withoutKey(state.loadedVersions, fileId),
        ...(state.activeFileId === fileId ? { saveStatus: "idle" as SaveStatus } : {}),
      }));
      await get().loadFileContent(fileId, path, kind, updatedAt);
    },

    async saveFileContent(fileId, path) {
      takeUnreportedEdits();
      const text = get().contents[fileId];
      if (text === undefined || text === get().savedContents[fileId]) {
        set(badgeOf(fileId, { saveStatus: "saved", savedAt: nowIso() }));
        return true;
      }
      set(badgeOf(fileId, { saveStatus: "saving" }));
      try {
        let basis: string | undefined;
        // Refused when the other version could not be kept: nothing is written over it then.
        const result = await commandClient.writeTextFile(path, text, () => (basis = basisOf(fileId, path)));
        if (!result.ok) {
          set(badgeOf(fileId, { saveStatus: "error", savedAt: result.savedAt }));
          return false;
        }
        if (basis === "") forgetChangeOnDisk(path);
        if (result.backupPath) announce<WordsKeptDetail>(wordsKeptEvent, { how: "other-version-backed-up", path, keptAt: result.backupPath });
        if (result.recreated) announce<WordsKeptDetail>(wordsKeptEvent, { how: "written-back", path, keptAt: path });
        // Keys typed while the write ran are not on disk yet: the file stays dirty.
        takeUnreportedEdits();
        const caughtUp = get().contents[fileId] === text;
        set((state) => ({
          ...badgeOf(fileId, { saveStatus: caughtUp ? "saved" : "dirty", savedAt: result.savedAt }),
          savedContents: { ...state.savedContents, [fileId]: text },
          loadedVersions: { ...state.loadedVersions, [fileId]: result.updatedAt },
        }));
        publishSavedText(path, text, result.updatedAt ?? result.savedAt);
        return true;
      } catch {
        set(badgeOf(fileId, { saveStatus: "error" }));
        return false;
      }
    },

    updateContent(fileId, text) {
      const state = get();
      if (state.contents[fileId] === text) return;
      const contents = { ...state.contents, [fileId]: text };
      // Keys an editor reports after its note was left (typed as the switch happened).
      if (leftPathOf(fileId) !== undefined) {
        set({ contents });
        saveIfLeft(fileId);
        return;
      }
      if (state.pendingEmptyFile?.id === fileId && !text.trim()) {
        set({ contents });
        return;
      }
      set({ contents, saveStatus: "dirty", ...(state.pendingEmptyFile?.id === fileId ? { pendingEmptyFile: null } : {}) });
    },

    markEdited(fileId) {
      const state = get();
      if (state.activeFileId !== fileId || state.pendingEmptyFile?.id === fileId || state.saveStatus === "dirty") return;
      set({ saveStatus: "dirty" });
    },

    addContent(fileId, text) {
      set((state) => ({ contents: { ...state.contents, [fileId]: text } }));
    },

    hydrateContentAsSaved(fileId, path, text, version = null) {
      const shown = get().contents[fileId];
      recordText(fileId, path, text, version);
      if (shown !== undefined && shown !== text) takeDiskRevision(fileId);
      set((state) => (state.activeFileId === fileId && state.saveStatus !== "dirty" ? { saveStatus: "idle" } : {}));
    },

    replaceContentAsSaved(fileId, path, text, savedAt = nowIso()) {
      recordText(fileId, path, text, null);
      if (get().activeFileId === fileId) set({ saveStatus: "saved", savedAt });
      publishSavedText(path, text, savedAt);
    },

    removeContent(fileId) {
      set((state) => ({
        contents: withoutKey(state.contents, fileId),
        savedContents: withoutKey(state.savedContents, fileId),
        ...(state.activeFileId === fileId ? { activeFileId: null, saveStatus: "idle" as SaveStatus } : {}),
      }));
    },

    forgetChangedContents(files) {
      const { loadedVersions } = get();
      forgetTexts(files.filter((file) => contradicts(loadedVersions[file.id], file.updatedAt)).map((file) => file.id));
    },

    forgetContentsAtPaths(paths) {
      const { loadedPaths } = get();
      forgetTexts(Object.keys(loadedPaths).filter((id) => paths.includes(loadedPaths[id])));
    },

    forgetChangeOnDisk,

    showHeldKeys(fileId, keys) {
      get().updateContent(fileId, (get().contents[fileId] ?? "") + keys);
      takeDiskRevision(fileId);
    },

    keepEditsOverDiskVersion(fileId, path, text) {
      if (get().contents[fileId] === text) return;
      get().markChangedOnDisk(path);
      get().updateContent(fileId, text);
      takeDiskRevision(fileId);
    },

    markChangedOnDisk(path) {
      if (!get().changedOnDiskPaths.includes(path)) set((state) => ({ changedOnDiskPaths: [...state.changedOnDiskPaths, path] }));
    },

    // Another program changed the file: without unsaved edits its text is read again and shown;
    // with them the edits stay, and the next save keeps the other version as a backup first.
    async followDiskChange(fileId, path) {
      takeUnreportedEdits();
      if (get().loadedPaths[fileId] !== path || holdsUnsavedEdits(fileId, get())) return;
      const shown = get().savedContents[fileId];
      // Unknown version from here on: the rescan that follows must not drop the text again.
      set((state) => ({ loadedVersions: { ...state.loadedVersions, [fileId]: null } }));
      fullContentStore.getState().invalidatePath(path);
      readonlyReaderStore.getState().invalidatePath(path);
      previewStore.getState().removePreview(path);
      let text: string;
      // The time before the read: a write between the two makes the next save back up once more,
      // never less. With no time known a save could not tell another program's later write.
      let version: string | null;
      try {
        version = (await commandClient.fileIdentity(path))?.updatedAt ?? null;
        text = await commandClient.readTextFile(path, fileId);
      } catch {
        // Gone or unreadable: the text stays; the rescan decides what the views show.
        return;
      }
      // Keys typed or saved while it was read win; a save has then backed the disk's version up.
      takeUnreportedEdits();
      if (get().loadedPaths[fileId] !== path || get().savedContents[fileId] !== shown || holdsUnsavedEdits(fileId, get())) return;
      forgetChangeOnDisk(path);
      fullContentStore.getState().upsertContent({ path, updatedAt: version }, text);
      if (text === shown) return set((state) => ({ loadedVersions: { ...state.loadedVersions, [fileId]: version } }));
      recordText(fileId, path, text, version);
      takeDiskRevision(fileId);
    },

    setSaveStatus(status) {
      set({ saveStatus: status });
    },

    markSaved(savedAt = nowIso()) {
      set({ saveStatus: "saved", savedAt });
    },
  };
});

registerReset(() => openDocumentStore.setState(initialFields()));

// Where a file's unsaved words are saved: its place in the tree, or, when it is no longer listed
// (another program moved it away), the path it was read from. None for a file not edited here.
export function savePathOf(
  fileId: string,
  fileEntries: readonly Pick<FileEntry, "id" | "path" | "editable">[],
  state: Pick<OpenDocumentState, "loadedPaths"> = openDocumentStore.getState(),
): string | undefined {
  const entry = fileEntries.find((candidate) => candidate.id === fileId) ?? fileEntries.find((candidate) => candidate.path === fileId);
  return entry ? (entry.editable ? entry.path : undefined) : state.loadedPaths[fileId];
}

// The file's text differs from what was last read or saved (an image has no saved text).
export function holdsUnsavedEdits(fileId: string, state: Pick<OpenDocumentState, "contents" | "savedContents"> = openDocumentStore.getState()): boolean {
  const { contents, savedContents } = state;
  return contents[fileId] !== undefined && savedContents[fileId] !== undefined && contents[fileId] !== savedContents[fileId];
}
