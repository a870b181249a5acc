// The workspace that answers in a plain browser, where no host exists. Held in memory only;
// the browser-mode stores extend it through the setters below, replacing the tables.
import type { AppConfig, FileTreeNode, RootFolderPayload } from "./records";
import { sampleNoteTexts } from "./sampleTexts";
import { registerReset } from "./storeReset";

export interface SampleFileMeta {
  createdAt: string;
  updatedAt: string;
  size: number;
}

export function makeCoverPicture(title: string, caption: string, colour = "#d7c5a5"): string {
  const svg = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="760" viewBox="0 0 1200 760">`,
    `<defs><linearGradient id="cover" x1="0" y1="0" x2="1" y2="0">`,
    `<stop offset="0" stop-color="${colour}"/><stop offset="1" stop-color="#f7eee1"/>`,
    `</linearGradient></defs>`,
    `<rect width="1200" height="760" rx="36" fill="url(#cover)"/>`,
    `<circle cx="940" cy="170" r="190" fill="#ffffff" opacity=".35"/>`,
    `<circle cx="210" cy="640" r="280" fill="#ffffff" opacity=".2"/>`,
    `<text x="90" y="160" font-family="Arial" font-size="42" fill="#3c352e">${title}</text>`,
    `<text x="90" y="220" font-family="Arial" font-size="22" fill="#655d55">${caption}</text>`,
    `</svg>`,
  ].join("");
  return `data:image/svg+xml;charset=UTF-8,${encodeURIComponent(svg)}`;
}

const at = (minute: string) => `2026-06-${minute}:00.000Z`;

interface SampleNodeSpec {
  id: string;
  name: string;
  children?: SampleNodeSpec[];
  meta?: SampleFileMeta;
}

function file(id: string, name: string, created: string, updated: string, size: number): SampleNodeSpec {
  return { id, name, meta: { createdAt: at(created), updatedAt: at(updated), size } };
}

function dir(id: string, name: string, children: SampleNodeSpec[]): SampleNodeSpec {
  return { id, name, children };
}

function extensionOf(name: string): string | null {
  const dot = name.lastIndexOf(".");
  return dot >= 0 ? name.slice(dot + 1).toLowerCase() : null;
}

// A file's tree node before its facts (times, size, pin) are read.
export function bareFileNode(id: string, path: string): FileTreeNode {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { id, name, path, kind: "file", extension: extensionOf(name), children: null, updatedAt: null, createdAt: null, size: null, pinned: null };
}

function buildNodes(specs: SampleNodeSpec[], parentPath: string, meta: Record<string, SampleFileMeta>): FileTreeNode[] {
  return specs.map((spec) => {
    const path = `${parentPath}/${spec.name}`;
    if (spec.meta) meta[path] = spec.meta;
    const isDirectory = spec.children !== undefined;
    return {
      id: spec.id,
      name: spec.name,
      path,
      kind: isDirectory ? "directory" : "file",
      extension: isDirectory ? null : extensionOf(spec.name),
      children: isDirectory ? buildNodes(spec.children!, path, meta) : null,
      updatedAt: null,
      createdAt: null,
      size: null,
      pinned: null,
    };
  });
}

const notesRootPath = "/Users/demo/Documents/Quillora Notes";
const workRootPath = "/Users/demo/Work/工作手记";

function initialTables() {
  const meta: Record<string, SampleFileMeta> = {};
  const notesTree = buildNodes(
    [
      dir("dir-inbox", "Inbox", [
        file("file-welcome", "欢迎使用 Quillora.md", "19T04:21", "23T08:36", 2470),
        file("file-ideas", "灵感清单.markdown", "20T02:18", "22T12:05", 918),
      ]),
      dir("dir-projects", "Projects", [
        dir("dir-quillora", "Quillora", [
          file("file-roadmap", "V0.1 路线图.md", "18T07:10", "23T07:10", 3360),
          file("file-config", "settings.json", "17T09:24", "21T09:24", 426),
          file("file-component", "EditorPane.tsx", "16T15:30", "20T15:30", 1803),
        ]),
        file("file-brief", "产品简报.txt", "15T04:42", "18T04:42", 774),
      ]),
      dir("dir-assets", "Assets", [
        file("file-cover", "cover.svg", "17T06:15", "17T06:15", 4032),
        { id: "file-hidden", name: "archive.zip" },
      ]),
      file("file-readme", "README.md", "12T11:02", "16T11:02", 1460),
    ],
    notesRootPath,
    meta,
  );
  const workTree = buildNodes(
    [
      dir("dir-weekly", "周报", [
        file("file-week25", "2026-W25.md", "22T10:20", "22T10:20", 2050),
        file("file-week24", "2026-W24.md", "15T10:20", "15T10:20", 1912),
      ]),
      file("file-api", "api-example.html", "10T08:10", "12T08:10", 840),
      file("file-script", "cleanup.py", "11T13:55", "11T13:55", 605),
    ],
    workRootPath,
    meta,
  );
  const rootFolders: RootFolderPayload[] = [
    { id: "root-notes", name: "Quillora Notes", path: notesRootPath, order: 0, pinned: true, hidden: null, lastOpenedAt: "2026-06-23T08:40:00.000Z", tree: notesTree },
    { id: "root-work", name: "工作手记", path: workRootPath, order: 1, pinned: null, hidden: null, lastOpenedAt: "2026-06-22T15:20:00.000Z", tree: workTree },
  ];
  const contents: Record<string, string> = {
    ...sampleNoteTexts,
    "file-cover": makeCoverPicture("Quillora 示例封面", "Quillora · 本地 Markdown 编辑器"),
  };
  return { rootFolders, meta, contents };
}

const initial = initialTables();

export let sampleRootFolders: RootFolderPayload[] = initial.rootFolders;
export let sampleFileMeta: Readonly<Record<string, SampleFileMeta>> = initial.meta;
export let sampleContents: Readonly<Record<string, string>> = initial.contents;

export function setSampleRootFolders(rootFolders: RootFolderPayload[]): void {
  sampleRootFolders = rootFolders;
}

export function putSampleContent(key: string, text: string): void {
  sampleContents = { ...sampleContents, [key]: text };
}

export function putSampleFileMeta(path: string, meta: SampleFileMeta): void {
  sampleFileMeta = { ...sampleFileMeta, [path]: meta };
}

registerReset(() => {
  const fresh = initialTables();
  sampleRootFolders = fresh.rootFolders;
  sampleFileMeta = fresh.meta;
  sampleContents = fresh.contents;
});

function findNodeIdByPath(nodes: FileTreeNode[] | null, path: string): string | undefined {
  for (const node of nodes ?? []) {
    if (node.path === path) return node.id;
    const found = findNodeIdByPath(node.children, path);
    if (found !== undefined) return found;
  }
  return undefined;
}

// By id when the caller has one, else by path; a sample file's path also finds its text,
// so the local search (which receives paths only) sees the sample notes.
export function sampleText(path: string, fileId?: string): string {
  if (fileId !== undefined && fileId in sampleContents) return sampleContents[fileId];
  if (path in sampleContents) return sampleContents[path];
  for (const root of sampleRootFolders) {
    const id = findNodeIdByPath(root.tree, path);
    if (id !== undefined && id in sampleContents) return sampleContents[id];
  }
  return "";
}

export function makeSampleRootFolder(order: number, name?: string): RootFolderPayload {
  const rootName = name ?? `新建资料夹 ${order}`;
  const id = `root-mock-${Date.now()}`;
  const path = `/Users/demo/Desktop/${rootName}`;
  const note = bareFileNode(`${id}-note`, `${path}/未命名笔记.md`);
  return { id, name: rootName, path, order: order + 10, pinned: null, hidden: null, lastOpenedAt: null, tree: [note] };
}

export function defaultAppConfig(): AppConfig {
  return {
    rootFolders: sampleRootFolders,
    selectedRootFolderId: "root-notes",
    selectedFolderPath: null,
    selectedFilePath: null,
    pinnedFilePaths: [],
    layoutDensity: "comfortable",
    customEditorLayout: null,
    editorTheme: "paper-white",
    sidebarCollapsed: false,
    lastWorkspaceState: null,
    treeExpansion: null,
    paneWidths: null,
  };
}
