// Runtime descriptions of the bridge records, tied to the types in src/data/records.ts by the
// compiler: a key missing, added or of another type there fails the type check here.
import type {
  AppConfig,
  DeletedFile,
  FileChunkResult,
  FilePreviewPayload,
  FileTreeNode,
  RootFolderPayload,
  SaveResult,
  WorkspaceSearchResult,
} from "../../src/data/records";

export type FieldShape =
  | "string"
  | "integer"
  | "boolean"
  | "any"
  | { nullable: FieldShape }
  | { oneOf: readonly string[] }
  | { listOf: FieldShape }
  | { record: () => RecordShape };

export type RecordShape = { readonly [key: string]: FieldShape };

type ShapeFor<T> = unknown extends T
  ? "any"
  : null extends T
    ? { nullable: ShapeFor<NonNullable<T>> }
    : [T] extends [readonly (infer E)[]]
      ? { listOf: ShapeFor<E> }
      : [T] extends [string]
        ? string extends T
          ? "string"
          : { oneOf: readonly T[] }
        : [T] extends [number]
          ? "integer"
          : [T] extends [boolean]
            ? "boolean"
            : { record: () => ShapeOf<T> };

export type ShapeOf<T> = { [K in keyof T]-?: ShapeFor<T[K]> };

const text = "string" as const;
const optionalText = { nullable: "string" } as const;

export const fileTreeNodeShape: ShapeOf<FileTreeNode> = {
  id: text,
  name: text,
  path: text,
  kind: { oneOf: ["file", "directory"] },
  extension: optionalText,
  children: { nullable: { listOf: { record: () => fileTreeNodeShape } } },
  updatedAt: optionalText,
  createdAt: optionalText,
  size: { nullable: "integer" },
  pinned: { nullable: "boolean" },
};

export const rootFolderShape: ShapeOf<RootFolderPayload> = {
  id: text,
  name: text,
  path: text,
  order: "integer",
  pinned: { nullable: "boolean" },
  hidden: { nullable: "boolean" },
  lastOpenedAt: optionalText,
  tree: { nullable: { listOf: { record: () => fileTreeNodeShape } } },
};

export const deletedFileShape: ShapeOf<DeletedFile> = {
  id: text,
  name: text,
  kind: { oneOf: ["file", "directory"] },
  originalPath: text,
  trashPath: text,
  deletedAt: text,
  originalCreatedAt: optionalText,
  originalUpdatedAt: optionalText,
  extension: optionalText,
};

export const appConfigShape: ShapeOf<AppConfig> = {
  rootFolders: { listOf: { record: () => rootFolderShape } },
  selectedRootFolderId: optionalText,
  selectedFolderPath: optionalText,
  selectedFilePath: optionalText,
  pinnedFilePaths: { nullable: { listOf: text } },
  layoutDensity: optionalText,
  customEditorLayout: "any",
  editorTheme: optionalText,
  sidebarCollapsed: { nullable: "boolean" },
  lastWorkspaceState: "any",
  treeExpansion: "any",
  paneWidths: "any",
};

export const saveResultShape: ShapeOf<SaveResult> = { ok: "boolean", savedAt: text, updatedAt: optionalText, backupPath: optionalText, recreated: "boolean" };

export const fileChunkShape: ShapeOf<FileChunkResult> = {
  path: text,
  startByte: "integer",
  endByte: "integer",
  text,
  eof: "boolean",
  createdAt: optionalText,
  updatedAt: optionalText,
  sizeBytes: "integer",
};

export const filePreviewShape: ShapeOf<FilePreviewPayload> = { path: text, title: text, summary: text, createdAt: optionalText, updatedAt: optionalText };

export const searchResultShape: ShapeOf<WorkspaceSearchResult> = {
  path: text,
  name: text,
  parentPath: text,
  extension: text,
  matchType: { oneOf: ["exact", "all_tokens"] },
  matchCount: "integer",
  firstMatchLine: "integer",
  firstMatchColumn: "integer",
  firstMatchByte: "integer",
  snippet: text,
  updatedAt: optionalText,
};

// Every way `value` differs from `shape`, keys in the record's order included; empty when it fits.
export function shapeProblems(value: unknown, shape: FieldShape, where = "answer"): string[] {
  if (shape === "any") return [];
  if (typeof shape === "string") {
    const fits = shape === "integer" ? Number.isInteger(value) : typeof value === shape;
    return fits ? [] : [`${where}: expected ${shape}, got ${JSON.stringify(value)}`];
  }
  if ("nullable" in shape) return value === null ? [] : shapeProblems(value, shape.nullable, where);
  if ("oneOf" in shape) return shape.oneOf.includes(value as string) ? [] : [`${where}: ${JSON.stringify(value)} is not one of ${shape.oneOf.join(", ")}`];
  if ("listOf" in shape) {
    if (!Array.isArray(value)) return [`${where}: expected a list, got ${JSON.stringify(value)}`];
    return value.flatMap((item, index) => shapeProblems(item, shape.listOf, `${where}[${index}]`));
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return [`${where}: expected a record, got ${JSON.stringify(value)}`];
  const fields = shape.record();
  const expectedKeys = Object.keys(fields);
  const keys = Object.keys(value);
  const order = keys.join(",") === expectedKeys.join(",") ? [] : [`${where}: keys ${keys.join(",")} instead of ${expectedKeys.join(",")}`];
  return [...order, ...expectedKeys.flatMap((key) => (key in value ? shapeProblems((value as Record<string, unknown>)[key], fields[key], `${where}.${key}`) : []))];
}

export const recordOf = (shape: RecordShape): FieldShape => ({ record: () => shape });
