import type { SortMode } from "../../data/fileListStore";

// The sort menu lists the modes in this order.
export const sortModeLabels: ReadonlyArray<readonly [SortMode, string]> = [
  ["updatedAt-desc", "修改时间 ↓"],
  ["updatedAt-asc", "修改时间 ↑"],
  ["createdAt-desc", "创建时间 ↓"],
  ["createdAt-asc", "创建时间 ↑"],
  ["name-asc", "文件名 A-Z"],
  ["name-desc", "文件名 Z-A"],
  ["path", "路径"],
];

export function sortModeLabel(mode: SortMode): string {
  return (sortModeLabels.find(([value]) => value === mode) ?? sortModeLabels[0])[1];
}

export interface SortableFile {
  name: string;
  path: string;
  pinned?: boolean | null;
  createdAt?: string | null;
  updatedAt?: string | null;
}

export const zhCollator = new Intl.Collator("zh-CN");

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function compareByMode(mode: SortMode, a: SortableFile, b: SortableFile): number {
  switch (mode) {
    case "updatedAt-desc":
      return compareText(b.updatedAt ?? "", a.updatedAt ?? "");
    case "updatedAt-asc":
      return compareText(a.updatedAt ?? "", b.updatedAt ?? "");
    case "createdAt-desc":
      return compareText(b.createdAt ?? "", a.createdAt ?? "");
    case "createdAt-asc":
      return compareText(a.createdAt ?? "", b.createdAt ?? "");
    case "name-desc":
      return zhCollator.compare(b.name, a.name);
    case "path":
      return zhCollator.compare(a.path, b.path);
    default:
      return zhCollator.compare(a.name, b.name);
  }
}

// Stable: files that compare equal keep their incoming (tree) order.
export function sortFileEntries<T extends SortableFile>(files: readonly T[], mode: SortMode): T[] {
  return [...files].sort((a, b) => Number(Boolean(b.pinned)) - Number(Boolean(a.pinned)) || compareByMode(mode, a, b));
}
