import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import type { DeletedFile, FileTreeNode } from "./records";
import { bareFileNode } from "./sampleWorkspace";
import { registerReset } from "./storeReset";

// One entry of Recently Deleted. The fields after the host's record exist only on items this
// window moved itself, until the list is next read from the host.
export interface RecentlyDeletedItem extends DeletedFile {
  originalRootFolderId?: string;
  originalParentId?: string;
  editable?: boolean;
  node?: FileTreeNode;
  // Browser mode only: the text, for the card's summary and for putting the file back.
  content?: string;
}

export const NO_TRASH_ROOT_MESSAGE = "无法定位最近删除所属资料夹";

export interface RecentlyDeletedState {
  recentlyDeletedFiles: RecentlyDeletedItem[];
  loadRecentlyDeleted: (rootPaths: string[]) => Promise<void>;
  moveToRecentlyDeleted: (item: RecentlyDeletedItem) => void;
  restoreDeletedFile: (trashId: string, rootPath?: string | null) => Promise<RecentlyDeletedItem | null>;
  permanentlyDeleteFile: (trashId: string, rootPath?: string | null, otherRootPaths?: readonly string[]) => Promise<void>;
}

const sampleDraftPath = "/Users/demo/Documents/Quillora Notes/旧草稿.md";

function sampleDeletedItem(): RecentlyDeletedItem {
  return {
    id: "deleted-draft",
    name: "旧草稿.md",
    kind: "file",
    originalPath: sampleDraftPath,
    trashPath: "",
    deletedAt: "2026-06-22T09:15:00.000Z",
    originalCreatedAt: null,
    originalUpdatedAt: null,
    extension: "md",
    originalRootFolderId: "root-notes",
    editable: true,
    content: "# 旧草稿\n\n这是一份被移到最近删除的草稿，可以恢复到原来的位置。\n",
    node: bareFileNode("deleted-draft", sampleDraftPath),
  };
}

export function initialRecentlyDeletedFiles(): RecentlyDeletedItem[] {
  return commandClient.isHostAvailable ? [] : [sampleDeletedItem()];
}

// The roots to try for an entry, in order, each once.
export function candidateTrashRoots(rootPath: string | null | undefined, otherRootPaths: readonly string[]): string[] {
  return [...new Set([rootPath ?? "", ...otherRootPaths].filter((path) => path !== ""))];
}

export const recentlyDeletedStore = createStore<RecentlyDeletedState>((set, get) => {
  const withoutEntry = (id: string) => get().recentlyDeletedFiles.filter((entry) => entry.id !== id);

  return {
    recentlyDeletedFiles: initialRecentlyDeletedFiles(),

    async loadRecentlyDeleted(rootPaths) {
      if (!commandClient.isHostAvailable || rootPaths.length === 0) return;
      try {
        set({ recentlyDeletedFiles: await commandClient.listRecentlyDeleted(rootPaths) });
      } catch (error) {
        console.warn("[recently-deleted:load-failed]", error);
      }
    },

    moveToRecentlyDeleted(item) {
      set({ recentlyDeletedFiles: [item, ...withoutEntry(item.id)] });
    },

    async restoreDeletedFile(trashId, rootPath) {
      if (!commandClient.isHostAvailable) {
        const entry = get().recentlyDeletedFiles.find((candidate) => candidate.id === trashId) ?? null;
        if (entry) set({ recentlyDeletedFiles: withoutEntry(trashId) });
        return entry;
      }
      if (!rootPath) return null;
      const restored = await commandClient.restoreDeletedFile(trashId, rootPath);
      set({ recentlyDeletedFiles: withoutEntry(trashId) });
      return restored;
    },

    async permanentlyDeleteFile(trashId, rootPath, otherRootPaths = []) {
      if (commandClient.isHostAvailable) {
        const candidates = candidateTrashRoots(rootPath, otherRootPaths);
        if (candidates.length === 0) throw NO_TRASH_ROOT_MESSAGE;
        let lastFailure: unknown = null;
        let deleted = false;
        for (const root of candidates) {
          try {
            await commandClient.permanentlyDeleteTrashItem(trashId, root);
            deleted = true;
            break;
          } catch (error) {
            lastFailure = error;
          }
        }
        if (!deleted) throw lastFailure;
      }
      set({ recentlyDeletedFiles: withoutEntry(trashId) });
    },
  };
});

registerReset(() => recentlyDeletedStore.setState({ recentlyDeletedFiles: initialRecentlyDeletedFiles() }));
