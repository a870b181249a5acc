// The only module that talks to the host. Host presence is checked on every call; without a
// host every function answers from the sample workspace.
import "./hostBridge.d";
import type { QuilloraHost } from "./hostBridge.d";
import { fileExtension, lastPathSegment } from "./fileKinds";
import { dateNoteName, duplicateName, splitStemAndExtension } from "./fileNaming";
import {
  fileWatchEventName,
  type AppConfig,
  type AppConfigPatch,
  type DeletedFile,
  type FileTreeNode,
  type FileWatchEvent,
  type HostCommandName,
  type HostCommands,
  type SaveResult,
} from "./records";
import { utf8ByteLength } from "./storeHelpers";
import { registerReset } from "./storeReset";
import { sampleChunk, samplePreview, sampleSearch } from "./sampleAnswers";
import { defaultAppConfig, makeSampleRootFolder, sampleRootFolders, sampleText } from "./sampleWorkspace";

export const recentWriteWindowMs = 2000;
export const previewReadLimits = { maxBytes: 4096, maxLines: 2 };
export const chunkSizeBytes = 65536;

function currentHost(): QuilloraHost | undefined {
  return typeof window === "undefined" ? undefined : window.quilloraHost;
}

function send<C extends HostCommandName>(host: QuilloraHost, command: C, args: HostCommands[C]["args"]): Promise<HostCommands[C]["result"]> {
  return host.invoke<HostCommands[C]["result"]>(command, args);
}

// Runs tasks of one key strictly one after another, in call order; keys are independent,
// and a failed task never holds back the next one.
function makeSerialQueue() {
  const tails = new Map<string, Promise<void>>();
  async function runInTurn<T>(key: string, task: () => Promise<T>): Promise<T> {
    const previous = tails.get(key) ?? Promise.resolve();
    let openGate!: () => void;
    const gate = new Promise<void>((resolve) => (openGate = resolve));
    const tail = previous.then(() => gate);
    tails.set(key, tail);
    try {
      await previous;
      return await task();
    } finally {
      openGate();
      if (tails.get(key) === tail) tails.delete(key);
    }
  }
  // Settles once every task of the key queued so far has ended.
  const idle = (key: string): Promise<void> => tails.get(key) ?? Promise.resolve();
  return { runInTurn, idle };
}

const writes = makeSerialQueue();
// Two load-merge-save cycles of the settings must not interleave and lose an update.
const settings = makeSerialQueue();

// What the app's last successful write of a file left on disk.
export interface WrittenIdentity {
  updatedAt: string | null;
  size: number;
}

interface RecentWrite {
  markedAt: number;
  written: WrittenIdentity | null;
}

// Path as the writer passed it → wall-clock time of the last mark and the identity of the last
// successful write. Entries are overwritten, never removed: the map is as large as the set of
// files the app ever wrote.
const recentWrites = new Map<string, RecentWrite>();
// The smallest chunk the host reads; the answer's time and size are what the echo test needs.
const identityProbeBytes = 256;

// Path → wall-clock time the app last moved or renamed an entry away from it or onto it. A move
// leaves no content to compare, so its echo is told by the time window alone.
const recentMoves = new Map<string, number>();

registerReset(() => {
  recentWrites.clear();
  recentMoves.clear();
});

// Marked before the call goes out, as the watcher may report the change before the answer
// arrives; the answer's path is marked too, in case the host named it otherwise.
async function markedAsOwnMove(from: string, expected: string, move: () => Promise<string>): Promise<string> {
  const markedAt = Date.now();
  recentMoves.set(from, markedAt);
  recentMoves.set(expected, markedAt);
  const moved = await move();
  recentMoves.set(moved, Date.now());
  return moved;
}

const nowIso = () => new Date().toISOString();

function browserNode(parentPath: string, name: string, kind: FileTreeNode["kind"], extension: string | null): FileTreeNode {
  const path = `${parentPath}/${name}`;
  return { id: path, name, path, kind, extension, children: kind === "directory" ? [] : null, updatedAt: null, createdAt: null, size: null, pinned: null };
}

async function loadAppConfig(): Promise<AppConfig> {
  const host = currentHost();
  if (!host) return defaultAppConfig();
  const config = await send(host, "load_app_config", {});
  return { ...config, rootFolders: config.rootFolders ?? [], pinnedFilePaths: config.pinnedFilePaths ?? [] };
}

// A created file is the app's own write: the watcher's report of its creation, arriving once the
// new note is open, is not another program's change.
function markedAsOwnWrite(node: FileTreeNode): FileTreeNode {
  commandClient.markRecentWrite(node.path, { updatedAt: node.updatedAt, size: node.size ?? 0 });
  return node;
}

export const commandClient = {
  get isHostAvailable(): boolean {
    return currentHost() !== undefined;
  },

  async selectRootFolder() {
    const host = currentHost();
    if (!host) return makeSampleRootFolder(Date.now(), "导入的资料夹");
    return send(host, "select_root_folder", {});
  },

  async selectParentFolder(): Promise<string | null> {
    const host = currentHost();
    if (!host) return "~/Desktop";
    return send(host, "select_parent_folder", {});
  },

  // The address the page loads a workspace image from: the host's guarded image route, the
  // same path in the window and behind `quillora serve`. Without a host no disk is there.
  workspaceImageUrl(path: string): string | null {
    return currentHost() ? `/api/image?path=${encodeURIComponent(path)}` : null;
  },

  async openExternalUrl(url: string): Promise<void> {
    const host = currentHost();
    if (!host) {
      window.open(url, "_blank", "noopener,noreferrer");
      return;
    }
    await send(host, "open_external_url", { url });
  },

  async createRootFolder(parentPath: string, folderName: string) {
    const host = currentHost();
    if (!host) return makeSampleRootFolder(Date.now(), folderName);
    return send(host, "create_root_folder", { parentPath, folderName });
  },

  async readDirectoryTree(rootPath: string): Promise<FileTreeNode[]> {
    const host = currentHost();
    if (!host) return sampleRootFolders.find((root) => root.path === rootPath || root.id === rootPath)?.tree ?? [];
    return send(host, "read_directory_tree", { rootPath });
  },

  async readTextFile(path: string, fileId?: string): Promise<string> {
    const host = currentHost();
    if (!host) return sampleText(path, fileId);
    return send(host, "read_text_file", { path });
  },

  async readFilePreview(path: string, maxBytes = previewReadLimits.maxBytes, maxLines = previewReadLimits.maxLines, fileId?: string) {
    const host = currentHost();
    if (!host) return samplePreview(path, maxBytes, maxLines, fileId);
    return send(host, "read_file_preview", { path, maxBytes, maxLines });
  },

  async readFileChunk(path: string, startByte = 0, maxBytes = chunkSizeBytes, fileId?: string) {
    const host = currentHost();
    if (!host) return sampleChunk(path, startByte, maxBytes, fileId);
    return send(host, "read_file_chunk", { path, startByte, maxBytes });
  },

  async searchWorkspace(filePaths: string[], query: string) {
    const trimmed = query.trim();
    if (!trimmed) return [];
    const host = currentHost();
    if (!host) return sampleSearch(filePaths, trimmed);
    return send(host, "search_workspace", { filePaths, query: trimmed });
  },

  // Marked before the write is sent and again, with what it left on disk, once it succeeded:
  // the watcher's echo of either moment can then be told from another program's write.
  // `basisOf`: the modification time the text was read or saved at ("" when another program's
  // version is known to be there), asked when the write's turn comes, after the writes before it;
  // the host backs up any other version before writing.
  writeTextFile(path: string, content: string, basisOf: () => string | undefined = () => undefined): Promise<SaveResult> {
    return writes.runInTurn(path, async () => {
      commandClient.markRecentWrite(path);
      const host = currentHost();
      if (!host) return { ok: true, savedAt: nowIso(), updatedAt: null, backupPath: null, recreated: false };
      const basedOn = basisOf();
      const result = await send(host, "write_text_file", basedOn === undefined ? { path, content } : { path, content, basedOn });
      commandClient.markRecentWrite(path, { updatedAt: result.updatedAt, size: utf8ByteLength(content) });
      return result;
    });
  },

  async backupTextFile(path: string): Promise<string | null> {
    const host = currentHost();
    if (!host) return null;
    return send(host, "backup_text_file", { path });
  },

  async revealInFinder(path: string): Promise<void> {
    const host = currentHost();
    if (host) await send(host, "reveal_in_finder", { path });
  },

  loadAppConfig,

  // Callers pass only the keys they change; a key passed as undefined is cleared.
  saveAppConfig(partial: AppConfigPatch): Promise<void> {
    const host = currentHost();
    if (!host) return Promise.resolve();
    return settings.runInTurn("settings", async () => {
      const merged: Record<string, unknown> = { ...(await loadAppConfig()), ...partial };
      for (const key of Object.keys(merged)) if (merged[key] === undefined) delete merged[key];
      await send(host, "save_app_config", { config: merged as unknown as AppConfig });
    });
  },

  // Starts from the default settings; the host sets a file it cannot read aside beside itself.
  resetAppConfig(): Promise<void> {
    const host = currentHost();
    if (!host) return Promise.resolve();
    return settings.runInTurn("settings", async () => {
      const defaults: AppConfig = {
        rootFolders: [],
        selectedRootFolderId: null,
        selectedFolderPath: null,
        selectedFilePath: null,
        pinnedFilePaths: null,
        layoutDensity: null,
        customEditorLayout: null,
        editorTheme: null,
        sidebarCollapsed: null,
        lastWorkspaceState: null,
        treeExpansion: null,
        paneWidths: null,
      };
      await send(host, "save_app_config", { config: defaults });
    });
  },

  async createChildFolder(parentPath: string, folderName: string): Promise<FileTreeNode> {
    const host = currentHost();
    if (!host) return browserNode(parentPath, folderName, "directory", null);
    return send(host, "create_child_folder", { parentPath, folderName });
  },

  async createFile(parentPath: string, fileName: string): Promise<FileTreeNode> {
    const host = currentHost();
    if (!host) {
      const name = fileName.includes(".") ? fileName : `${fileName || "新建笔记"}.md`;
      return browserNode(parentPath, name, "file", fileExtension(name));
    }
    return markedAsOwnWrite(await send(host, "create_file", { parentPath, fileName }));
  },

  async createUniqueMarkdownFile(parentPath: string): Promise<FileTreeNode> {
    const host = currentHost();
    if (!host) return browserNode(parentPath, `${dateNoteName()}.md`, "file", "md");
    return markedAsOwnWrite(await send(host, "create_unique_markdown_file", { parentPath }));
  },

  async deleteEmptyFileIfExists(path: string): Promise<boolean> {
    const host = currentHost();
    if (!host) return true;
    return send(host, "delete_empty_file_if_exists", { path });
  },

  async renamePath(oldPath: string, newName: string): Promise<string> {
    const host = currentHost();
    const renamed = `${oldPath.slice(0, Math.max(0, oldPath.lastIndexOf("/")))}/${newName.trim()}`;
    if (!host) return renamed;
    return markedAsOwnMove(oldPath, renamed, () => send(host, "rename_path", { oldPath, newName }));
  },

  async movePath(sourcePath: string, targetFolder: string): Promise<string> {
    const host = currentHost();
    const moved = `${targetFolder}/${lastPathSegment(sourcePath)}`;
    if (!host) return moved;
    return markedAsOwnMove(sourcePath, moved, () => send(host, "move_path", { sourcePath, targetFolder }));
  },

  async duplicateFile(path: string): Promise<FileTreeNode> {
    const host = currentHost();
    if (!host) {
      const name = lastPathSegment(path);
      const extension = splitStemAndExtension(name).extension.slice(1).toLowerCase();
      return browserNode(path.slice(0, path.lastIndexOf("/")), duplicateName(name), "file", extension || null);
    }
    return send(host, "duplicate_file", { path });
  },

  async moveToRecentlyDeleted(path: string, rootPath: string): Promise<DeletedFile> {
    const host = currentHost();
    if (!host) {
      const name = lastPathSegment(path) || "未命名";
      return {
        id: `trash-${Date.now()}`,
        name,
        kind: "file",
        originalPath: path,
        trashPath: `${rootPath}/.quillora-trash/${lastPathSegment(path)}`,
        deletedAt: nowIso(),
        originalCreatedAt: null,
        originalUpdatedAt: null,
        extension: fileExtension(name) || null,
      };
    }
    return send(host, "move_to_recently_deleted", { path, rootPath });
  },

  async listRecentlyDeleted(rootPaths: string[]): Promise<DeletedFile[]> {
    const host = currentHost();
    if (!host) return [];
    return send(host, "list_recently_deleted", { rootPaths });
  },

  async restoreDeletedFile(trashId: string, rootPath: string): Promise<DeletedFile> {
    const host = currentHost();
    if (!host) throw "Mock restore is handled by recentlyDeletedStore";
    return send(host, "restore_deleted_file", { trashId, rootPath });
  },

  async permanentlyDeleteTrashItem(trashId: string, rootPath: string): Promise<void> {
    const host = currentHost();
    if (host) await send(host, "permanently_delete_trash_item", { trashId, rootPath });
  },

  // The answer ends the subscription; a caller that re-subscribes ends the previous one first.
  async watchPaths(paths: string[], onEvent?: (event: FileWatchEvent) => void): Promise<(() => void) | null> {
    const host = currentHost();
    if (!host) return null;
    await send(host, "watch_paths", { paths });
    if (!onEvent) return null;
    return host.listen<FileWatchEvent>(fileWatchEventName, (event) => onEvent(event.payload));
  },

  // Without `written` (a write about to be sent) the identity of the previous write stays: a
  // write that then fails leaves that version on disk.
  markRecentWrite(path: string, written?: WrittenIdentity): void {
    recentWrites.set(path, { markedAt: Date.now(), written: written ?? recentWrites.get(path)?.written ?? null });
  },

  wasRecentlyMoved(path: string): boolean {
    const markedAt = recentMoves.get(path);
    return markedAt !== undefined && Date.now() - markedAt <= recentWriteWindowMs;
  },

  wasRecentlyWritten(path: string, windowMs = recentWriteWindowMs): boolean {
    const mark = recentWrites.get(path);
    return mark !== undefined && Date.now() - mark.markedAt <= windowMs;
  },

  // Whether a watch event for the path is the echo of the app's own write. Time alone would
  // swallow another program's write made just after an autosave, so the file on disk must
  // also still have the modification time and size that the app's write left; the time window
  // stays as the upper bound. A write still under way is waited for and judged by its result.
  async isOwnWriteEcho(path: string): Promise<boolean> {
    if (!commandClient.wasRecentlyWritten(path)) return false;
    await writes.idle(path);
    const written = recentWrites.get(path)?.written;
    const host = currentHost();
    if (!written || !host || !commandClient.wasRecentlyWritten(path)) return false;
    const onDisk = await commandClient.fileIdentity(path);
    // Gone or unreadable: not as the app left it.
    if (!onDisk) return false;
    return onDisk.sizeBytes === written.size && (written.updatedAt === null || onDisk.updatedAt === written.updatedAt);
  },

  // The file's size and modification time as the disk has them now; null when it cannot be read.
  async fileIdentity(path: string): Promise<{ sizeBytes: number; updatedAt: string | null } | null> {
    const host = currentHost();
    if (!host) return null;
    return send(host, "read_file_chunk", { path, startByte: 0, maxBytes: identityProbeBytes }).catch(() => null);
  },
};
