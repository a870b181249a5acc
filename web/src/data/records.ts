// The records that cross the command bridge, field for field.

export type FileTreeKind = "file" | "directory";

export interface FileTreeNode {
  id: string;
  name: string;
  path: string;
  kind: FileTreeKind;
  extension: string | null;
  children: FileTreeNode[] | null;
  updatedAt: string | null;
  createdAt: string | null;
  size: number | null;
  pinned: boolean | null;
}

export interface RootFolderPayload {
  id: string;
  name: string;
  path: string;
  order: number;
  pinned: boolean | null;
  hidden: boolean | null;
  lastOpenedAt: string | null;
  tree: FileTreeNode[] | null;
}

export interface AppConfig {
  rootFolders: RootFolderPayload[];
  selectedRootFolderId: string | null;
  selectedFolderPath: string | null;
  selectedFilePath: string | null;
  pinnedFilePaths: string[] | null;
  layoutDensity: string | null;
  customEditorLayout: unknown;
  editorTheme: string | null;
  sidebarCollapsed: boolean | null;
  lastWorkspaceState: unknown;
}
