import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { saveOpenFileInside } from "./openDocumentGuard";
import { flattenFileTree } from "./fileKinds";
import { fileSavedEvent, openDocumentStore, type FileSavedDetail } from "./openDocumentStore";
import type { FileTreeNode, RootFolderPayload } from "./records";
import { makeSampleRootFolder, putSampleContent, sampleRootFolders } from "./sampleWorkspace";
import { errorMessage } from "./storeHelpers";
import { registerReset } from "./storeReset";
import { createWorkspaceNodeActions, refuseWhileSettingsUnreadable } from "./workspaceNodeActions";
import {
  ALL_FILES_ID,
  applyPinFlags,
  findRootFor,
  isWorkspaceWideId,
  workspaceFolder,
  type WorkspaceFolder,
} from "./workspaceTree";

export interface FileMetadataUpdate {
  updatedAt?: string | null;
  size?: number | null;
}

export interface WorkspaceState {
  folders: WorkspaceFolder[];
  activeFolderId: string | null;
  pinnedFilePaths: string[];
  initialized: boolean;
  // Why the settings could not be read at start; nothing is saved while it stands.
  settingsError: string | null;

  initialize: () => Promise<void>;
  // Sets unreadable settings aside and starts again from the defaults.
  resetSettings: () => Promise<void>;
  addRootFolderFromDialog: () => Promise<RootFolderPayload | null>;
  addRootFolder: (root: RootFolderPayload) => Promise<void>;
  refreshRootFolder: (rootId: string) => Promise<void>;
  refreshAllRootFolders: () => Promise<void>;
  createMockFile: (targetId: string | null, name?: string) => Promise<string | null>;
  createMockDocument: (targetId: string | null) => Promise<string | null>;
  createMockSubfolder: (targetId: string | null, name?: string) => Promise<string | null>;
  removeFolder: (rootId: string) => Promise<void>;
  renameFolder: (rootId: string, name: string) => void;
  renameTreeFolder: (directoryId: string, name: string) => Promise<void>;
  renameFile: (fileIdOrPath: string, typedName: string) => Promise<string>;
  // Into another folder of the same root (the root's id for its top level); answers the new id.
  moveNode: (nodeIdOrPath: string, targetFolderId: string) => Promise<string>;
  duplicateFile: (fileIdOrPath: string) => Promise<string>;
  togglePinnedFile: (fileIdOrPath: string) => void;
  removeFile: (fileIdOrPath: string) => void;
  removeTreeNode: (id: string) => void;
  restoreFile: (rootId: string, parentId: string | null | undefined, node: FileTreeNode) => void;
  selectFolder: (id: string | null) => void;
  updateFileMetadata: (path: string, update: FileMetadataUpdate) => void;
  reorderFolders: (draggedId: string, targetId: string, position?: "before" | "after") => void;
  addMockFolder: (name?: string) => void;
  importMockFile: (rootId: string) => string | null;
}


const SAMPLE_NOTE_TEXT = "# 未命名笔记\n\n从这里开始写。\n";

export async function loadRootTree(root: RootFolderPayload, pins: readonly string[]): Promise<WorkspaceFolder> {
  const tree = await commandClient.readDirectoryTree(root.path);
  // Texts read before another program changed their file must not be shown or saved over it.
  openDocumentStore.getState().forgetChangedContents(flattenFileTree(tree, root.path, root.id));
  return workspaceFolder(root, applyPinFlags(tree, new Set(pins)));
}

// A root whose folder cannot be read stays listed, unavailable, with the reason and no tree.
function loadRootTreeOrMarkUnavailable(root: RootFolderPayload, pins: readonly string[]): Promise<WorkspaceFolder> {
  return loadRootTree(root, pins).catch((error) => workspaceFolder(root, [], errorMessage(error)));
}

// The roots, the selection and the pins, merged over the stored settings. Not waited for.
export function persistWorkspace(folders: readonly WorkspaceFolder[], selectedId: string | null, pins: readonly string[]): void {
  if (!commandClient.isHostAvailable) return;
  const rootFolders = folders.map(({ tree: _tree, loadError: _loadError, ...root }, order) => ({ ...root, order, tree: null }));
  commandClient
    .saveAppConfig({ rootFolders, selectedRootFolderId: selectedId ?? undefined, pinnedFilePaths: [...pins] })
    // A failed save shows nothing; the next change saves the whole list again.
    .catch(() => {});
}

function initialFolders(): WorkspaceFolder[] {
  if (commandClient.isHostAvailable) return [];
  return sampleRootFolders.map((root) => workspaceFolder(root, root.tree ?? []));
}

export function initialWorkspaceState(): Pick<
  WorkspaceState,
  "folders" | "activeFolderId" | "pinnedFilePaths" | "initialized" | "settingsError"
> {
  const folders = initialFolders();
  return { folders, activeFolderId: folders[0]?.id ?? null, pinnedFilePaths: [], initialized: false, settingsError: null };
}

export const workspaceStore = createStore<WorkspaceState>((set, get) => {
  // Never before the settings were read: a partial list would overwrite every root not yet loaded.
  const persist = () => {
    const { initialized, folders, activeFolderId, pinnedFilePaths } = get();
    if (initialized) persistWorkspace(folders, activeFolderId, pinnedFilePaths);
  };

  const replaceTrees = (loaded: ReadonlyMap<string, WorkspaceFolder>) =>
    set({
      folders: get().folders.map((root) => {
        const fresh = loaded.get(root.id);
        return fresh ? { ...root, tree: fresh.tree, loadError: fresh.loadError } : root;
      }),
    });

  return {
    ...initialWorkspaceState(),
    ...createWorkspaceNodeActions(set, get, persist),

    async initialize() {
      let config;
      try {
        config = await commandClient.loadAppConfig();
      } catch (error) {
        set({ settingsError: errorMessage(error) });
        return;
      }
      const pins = config.pinnedFilePaths ?? [];
      // Each root on its own: a missing folder must not hide the others or drop them from the settings.
      const folders = await Promise.all(config.rootFolders.map((root) => loadRootTreeOrMarkUnavailable(root, pins)));
      set({
        folders,
        activeFolderId: config.selectedRootFolderId ?? folders[0]?.id ?? ALL_FILES_ID,
        pinnedFilePaths: pins,
        initialized: true,
        settingsError: null,
      });
    },

    async resetSettings() {
      await commandClient.resetAppConfig();
      await get().initialize();
    },

    async addRootFolderFromDialog() {
      refuseWhileSettingsUnreadable(get());
      const root = await commandClient.selectRootFolder();
      if (root) await get().addRootFolder(root);
      return root;
    },

    async addRootFolder(root) {
      refuseWhileSettingsUnreadable(get());
      const loaded = await loadRootTree({ ...root, order: get().folders.length }, get().pinnedFilePaths);
      const others = get().folders.filter((existing) => existing.path !== root.path);
      set({
        folders: [...others, loaded].map((folder, order) => ({ ...folder, order })),
        activeFolderId: loaded.id,
      });
      persist();
    },

    async refreshRootFolder(rootId) {
      const root = get().folders.find((candidate) => candidate.id === rootId);
      if (!root) return;
      const loaded = await loadRootTree(root, get().pinnedFilePaths);
      replaceTrees(new Map([[rootId, loaded]]));
    },

    async refreshAllRootFolders() {
      const pins = get().pinnedFilePaths;
      const loaded = await Promise.all(get().folders.map((root) => loadRootTreeOrMarkUnavailable(root, pins)));
      replaceTrees(new Map(loaded.map((root) => [root.id, root])));
      const failed = loaded.find((root) => root.loadError !== null);
      if (failed) throw failed.loadError;
    },

    async removeFolder(rootId) {
      refuseWhileSettingsUnreadable(get());
      const root = get().folders.find((candidate) => candidate.id === rootId);
      if (!root) return;
      await saveOpenFileInside(root.path);
      const { folders, activeFolderId } = get();
      const remaining = folders.filter((candidate) => candidate.id !== rootId);
      const selectionGoes = !isWorkspaceWideId(activeFolderId) && findRootFor(folders, activeFolderId)?.id === rootId;
      set({
        folders: remaining,
        activeFolderId: selectionGoes ? (remaining[0]?.id ?? ALL_FILES_ID) : activeFolderId,
      });
      persist();
    },

    renameFolder(rootId, name) {
      refuseWhileSettingsUnreadable(get());
      const trimmed = name.trim();
      if (!trimmed || !get().folders.some((root) => root.id === rootId)) return;
      set({ folders: get().folders.map((root) => (root.id === rootId ? { ...root, name: trimmed } : root)) });
      persist();
    },

    selectFolder(id) {
      set({ activeFolderId: id });
    },

    reorderFolders(draggedId, targetId, position = "before") {
      refuseWhileSettingsUnreadable(get());
      const sorted = [...get().folders].sort((a, b) => a.order - b.order);
      const dragged = sorted.find((root) => root.id === draggedId);
      if (!dragged) return;
      const rest = sorted.filter((root) => root !== dragged);
      const targetIndex = rest.findIndex((root) => root.id === targetId);
      if (targetIndex < 0) return;
      const at = position === "after" ? targetIndex + 1 : targetIndex;
      const reordered = [...rest.slice(0, at), dragged, ...rest.slice(at)];
      set({ folders: reordered.map((root, order) => ({ ...root, order })) });
      persist();
    },

    addMockFolder(name) {
      const root = makeSampleRootFolder(get().folders.length + 1, name?.trim() || undefined);
      for (const note of root.tree ?? []) putSampleContent(note.id, SAMPLE_NOTE_TEXT);
      const folder = workspaceFolder(root, applyPinFlags(root.tree ?? [], new Set(get().pinnedFilePaths)));
      set({ folders: [...get().folders, folder], activeFolderId: folder.id });
      persist();
    },
  };
});

registerReset(() => workspaceStore.setState(initialWorkspaceState()));

// The open-document store announces every save; the file's card shows the new time and size
// without reading the tree again.
if (typeof window !== "undefined") {
  window.addEventListener(fileSavedEvent, (event) => {
    const detail = (event as CustomEvent<Partial<FileSavedDetail> | null>).detail;
    if (typeof detail?.path !== "string") return;
    workspaceStore.getState().updateFileMetadata(detail.path, { updatedAt: detail.updatedAt, size: detail.size });
  });
}
