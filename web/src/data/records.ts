// The records that cross the command bridge, field for field and in the host's key order.
// An optional value always arrives, as null when absent.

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

export type DeletedKind = "file" | "directory";

export interface DeletedFile {
  id: string;
  name: string;
  kind: DeletedKind;
  originalPath: string;
  trashPath: string;
  deletedAt: string;
  originalCreatedAt: string | null;
  originalUpdatedAt: string | null;
  extension: string | null;
}

export interface TrashIndex {
  items: DeletedFile[];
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
  treeExpansion: unknown;
  paneWidths: unknown;
}

// What a caller of saveAppConfig may pass: any keys, each possibly undefined to clear it.
export type AppConfigPatch = { [K in keyof AppConfig]?: AppConfig[K] | undefined };

export interface SaveResult {
  ok: boolean;
  savedAt: string;
  updatedAt: string | null;
  // Where another program's version went before the write (asked for with `basedOn`).
  backupPath: string | null;
  // The file was gone (deleted or moved by another program) and was written anew.
  recreated: boolean;
}

export interface FileChunkResult {
  path: string;
  startByte: number;
  endByte: number;
  text: string;
  eof: boolean;
  createdAt: string | null;
  updatedAt: string | null;
  sizeBytes: number;
}

export interface FilePreviewPayload {
  path: string;
  title: string;
  summary: string;
  createdAt: string | null;
  updatedAt: string | null;
}

export type SearchMatchType = "exact" | "all_tokens";

export interface WorkspaceSearchResult {
  path: string;
  name: string;
  parentPath: string;
  extension: string;
  matchType: SearchMatchType;
  matchCount: number;
  firstMatchLine: number;
  firstMatchColumn: number;
  firstMatchByte: number;
  snippet: string;
  updatedAt: string | null;
}

export type FileWatchEventType = "file-created" | "file-updated" | "file-deleted" | "file-renamed";

export interface FileWatchEvent {
  eventType: FileWatchEventType;
  paths: string[];
}

type NoArguments = Record<string, never>;

// The host's 26 commands: the argument record each takes and the result it answers.
export interface HostCommands {
  select_root_folder: { args: NoArguments; result: RootFolderPayload | null };
  select_parent_folder: { args: NoArguments; result: string | null };
  create_root_folder: { args: { parentPath: string; folderName: string }; result: RootFolderPayload };
  create_child_folder: { args: { parentPath: string; folderName: string }; result: FileTreeNode };
  read_directory_tree: { args: { rootPath: string }; result: FileTreeNode[] };
  read_text_file: { args: { path: string }; result: string };
  read_file_chunk: { args: { path: string; startByte: number | null; maxBytes: number | null }; result: FileChunkResult };
  write_text_file: { args: { path: string; content: string; basedOn?: string }; result: SaveResult };
  backup_text_file: { args: { path: string }; result: string };
  create_file: { args: { parentPath: string; fileName: string }; result: FileTreeNode };
  create_unique_markdown_file: { args: { parentPath: string }; result: FileTreeNode };
  delete_empty_file_if_exists: { args: { path: string }; result: boolean };
  rename_path: { args: { oldPath: string; newName: string }; result: string };
  move_path: { args: { sourcePath: string; targetFolder: string }; result: string };
  duplicate_file: { args: { path: string }; result: FileTreeNode };
  read_file_preview: { args: { path: string; maxBytes: number | null; maxLines: number | null }; result: FilePreviewPayload };
  search_workspace: { args: { filePaths: string[]; query: string }; result: WorkspaceSearchResult[] };
  move_to_recently_deleted: { args: { path: string; rootPath: string }; result: DeletedFile };
  list_recently_deleted: { args: { rootPaths: string[] }; result: DeletedFile[] };
  restore_deleted_file: { args: { trashId: string; rootPath: string }; result: DeletedFile };
  permanently_delete_trash_item: { args: { trashId: string; rootPath: string }; result: null };
  watch_paths: { args: { paths: string[] }; result: null };
  load_app_config: { args: NoArguments; result: AppConfig };
  save_app_config: { args: { config: AppConfig }; result: null };
  reveal_in_finder: { args: { path: string }; result: null };
  open_external_url: { args: { url: string }; result: null };
}

export type HostCommandName = keyof HostCommands;

export const fileWatchEventName = "quillora://file-watch";
