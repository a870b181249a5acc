// The open file as the pane sees it: its entry, whether it can be edited here, its view.
import { useStore } from "zustand";
import { type FileEntry, isEditablePlainTextExtension } from "../../data/fileKinds";
import { openDocumentStore } from "../../data/openDocumentStore";
import { type ReadonlyEntry, getCacheKey, readonlyReaderStore } from "../../data/readonlyReaderStore";
import { workspaceStore } from "../../data/workspaceStore";
import type { WorkspaceFolder } from "../../data/workspaceTree";
import { allFileEntries } from "../common/workspaceFiles";

// Whole texts above this stay in the chunked read-only view: reading one into the editor would
// freeze or crash the web view.
export const maxEditableBytes = 16 * 1024 * 1024;
export const tooLargeToEditText = "文件较大，仅支持只读浏览";

// A line longer than this freezes the editor: the WYSIWYG one parses and draws the line's
// paragraph in one task, the text area lays the unwrapped line out anew at every key (measured in
// Chromium: a 64 KiB line costs the WYSIWYG editor a sixth of a second, the text area a 256 KiB
// line a tenth). A file with one stays in the read-only view, which wraps it and reads it a chunk
// at a time.
const maxEditableLineChars = (file: FileEntry) => (file.kind === "markdown" ? 64 * 1024 : 512 * 1024);
export const lineTooLongText = "文件含有过长的一行，仅支持只读浏览";

export type DocumentView = "image" | "markdown-editor" | "plain-text-editor" | "readonly";

function openFileEntry(folders: WorkspaceFolder[], activeFileId: string | null): FileEntry | null {
  if (activeFileId === null) return null;
  const files = allFileEntries(folders);
  return files.find((file) => file.id === activeFileId) ?? files.find((file) => file.path === activeFileId) ?? null;
}

export function useOpenFileEntry(): FileEntry | null {
  const activeFileId = useStore(openDocumentStore, (state) => state.activeFileId);
  const folders = useStore(workspaceStore, (state) => state.folders);
  return openFileEntry(folders, activeFileId);
}

export function useReaderEntry(file: FileEntry | null): ReadonlyEntry | undefined {
  return useStore(readonlyReaderStore, (state) => (file ? state.entries[getCacheKey(file)] : undefined));
}

// The file's size from the tree, else from its first chunk; null until one of them is known.
export function knownSize(file: FileEntry, entry: ReadonlyEntry | undefined): number | null {
  return file.size ?? (entry?.mode === "readonly" ? entry.sizeBytes : null);
}

export function useEditableHere(file: FileEntry | null, entry: ReadonlyEntry | undefined): boolean {
  const pending = useStore(openDocumentStore, (state) => file !== null && state.pendingEmptyFile?.id === file.id);
  if (!file?.editable) return false;
  if (pending) return true;
  const size = knownSize(file, entry);
  return size !== null && size <= maxEditableBytes;
}

// The same text comes back at every render while it is open: measured once.
let measured: { text: string; longest: number } | null = null;

export function longestLineChars(text: string): number {
  if (measured?.text === text) return measured.longest;
  let longest = 0;
  for (let start = 0; start < text.length; ) {
    const end = text.indexOf("\n", start);
    const lineEnd = end < 0 ? text.length : end;
    longest = Math.max(longest, lineEnd - start - (text[lineEnd - 1] === "\r" ? 1 : 0));
    start = lineEnd + 1;
  }
  measured = { text, longest };
  return longest;
}

// Whether the file's text as read from the disk has a line too long to edit; false until read.
export function useLineTooLongToEdit(file: FileEntry | null): boolean {
  return useStore(openDocumentStore, (state) => {
    const saved = file ? state.savedContents[file.id] : undefined;
    return saved !== undefined && file !== null && file.kind !== "image" && longestLineChars(saved) > maxEditableLineChars(file);
  });
}

// Why a file of an editable kind shows read-only, once its first chunk is shown.
export function readonlyReasonOf(file: FileEntry, entry: ReadonlyEntry | undefined, editable: boolean, lineTooLong: boolean): string | undefined {
  if (!file.editable || editable || entry?.mode !== "readonly") return undefined;
  return lineTooLong ? lineTooLongText : tooLargeToEditText;
}

export const isPlainTextGroup = (file: FileEntry) => file.editable && isEditablePlainTextExtension(file.extension);

export function useTextLoaded(file: FileEntry | null): boolean {
  return useStore(openDocumentStore, (state) => file !== null && state.loadedPaths[file.id] === file.path && state.contents[file.id] !== undefined);
}

export function documentViewOf(file: FileEntry, editable: boolean, loaded: boolean): DocumentView {
  if (file.kind === "image") return "image";
  if (editable && loaded && file.kind === "markdown") return "markdown-editor";
  if (editable && loaded && isPlainTextGroup(file)) return "plain-text-editor";
  return "readonly";
}
