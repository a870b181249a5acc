// Which files the front end lists and lets the user edit, decided from the name alone.
import type { FileTreeNode } from "./records";
import { sampleFileMeta } from "./sampleWorkspace";

export type FileKind = "markdown" | "image" | "json" | "html" | "code" | "text";

const markdownExtensions = new Set(["md", "markdown"]);
const editablePlainTextExtensions = new Set(["json", "html", "htm", "yaml", "yml", "txt", "text"]);
const editableExtensions = new Set([...markdownExtensions, ...editablePlainTextExtensions]);
const imageExtensions = new Set(["png", "jpg", "jpeg", "webp", "gif", "svg"]);
const codeExtensions = new Set(["css", "ts", "tsx", "js", "jsx", "py", "rs", "toml", "yaml", "yml"]);
const viewableExtensions = new Set([...editableExtensions, ...codeExtensions, ...imageExtensions]);
// The files the workspace search reads: text the user writes, never images or other code.
const listableExtensions = new Set(["md", "markdown", "txt", "text", "json", "yaml", "yml", "html", "htm", "css", "js", "jsx", "ts", "tsx"]);

export interface FileEntry {
  id: string;
  rootFolderId: string;
  name: string;
  path: string;
  relativePath: string;
  extension: string;
  kind: FileKind;
  editable: boolean;
  parentFolderName: string;
  parentFolderPath: string;
  createdAt: string | null;
  updatedAt: string | null;
  size: number | null;
  pinned: boolean | null;
}

export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot >= 0 ? name.slice(dot + 1).toLowerCase() : "";
}

// A note is named by its file name without a Markdown extension.
export const noteTitle = (name: string) => name.replace(/\.(md|markdown)$/i, "");

export const isViewableFile = (name: string) => viewableExtensions.has(fileExtension(name));
export const isEditableFile = (name: string) => editableExtensions.has(fileExtension(name));
export const isListableFile = (name: string) => listableExtensions.has(fileExtension(name));
export const isEditablePlainTextExtension = (extension: string) => editablePlainTextExtensions.has(extension);

export function fileKindOf(extension: string): FileKind {
  const lower = extension.toLowerCase();
  if (markdownExtensions.has(lower)) return "markdown";
  if (imageExtensions.has(lower)) return "image";
  if (lower === "json") return "json";
  if (lower === "html" || lower === "htm") return "html";
  if (codeExtensions.has(lower)) return "code";
  return "text";
}

export const lastPathSegment = (path: string) => path.slice(path.lastIndexOf("/") + 1);

interface FolderContext {
  rootPath: string;
  rootFolderId: string;
  parentFolderName: string;
  parentFolderPath: string;
}

// One file node as a list entry; the single-folder view builds its entries with it too.
export function makeFileEntry(node: FileTreeNode, folder: FolderContext): FileEntry {
  const extension = fileExtension(node.name);
  const meta = sampleFileMeta[node.path];
  return {
    id: node.id,
    rootFolderId: folder.rootFolderId,
    name: node.name,
    path: node.path,
    relativePath: node.path.replace(`${folder.rootPath}/`, ""),
    extension,
    kind: fileKindOf(extension),
    editable: isEditableFile(node.name),
    parentFolderName: folder.parentFolderName,
    parentFolderPath: folder.parentFolderPath,
    createdAt: node.createdAt ?? meta?.createdAt ?? null,
    updatedAt: node.updatedAt ?? meta?.updatedAt ?? null,
    size: node.size ?? meta?.size ?? null,
    pinned: node.pinned,
  };
}

export function flattenFileTree(nodes: FileTreeNode[], rootPath: string, rootFolderId: string): FileEntry[] {
  const entries: FileEntry[] = [];
  const walk = (children: FileTreeNode[], parentFolderName: string, parentFolderPath: string) => {
    for (const node of children) {
      if (node.kind === "directory") walk(node.children ?? [], node.name, node.path);
      else if (isViewableFile(node.name)) {
        entries.push(makeFileEntry(node, { rootPath, rootFolderId, parentFolderName, parentFolderPath }));
      }
    }
  };
  walk(nodes, lastPathSegment(rootPath), rootPath);
  return entries;
}
