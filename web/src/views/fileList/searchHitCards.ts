// The file list while a query is active: the workspace search hits as cards.
import type { FileEntry } from "../../data/fileKinds";
import type { SortMode } from "../../data/fileListStore";
import type { FilePreviewPayload, WorkspaceSearchResult } from "../../data/records";
import { sortFileEntries } from "./sortFileEntries";

// Hits of files the tree no longer lists are left out; the sort mode orders them (pinned first)
// and then exact hits come before all others, each group keeping that order.
export function searchHitCards(
  hits: readonly WorkspaceSearchResult[],
  allFiles: readonly FileEntry[],
  sortMode: SortMode,
): FileEntry[] {
  const filesByPath = new Map(allFiles.map((file) => [file.path, file]));
  const listed = hits.flatMap((hit) => {
    const file = filesByPath.get(hit.path);
    return file ? [{ file, exact: hit.matchType === "exact" }] : [];
  });
  const exactPaths = new Set(listed.filter((entry) => entry.exact).map((entry) => entry.file.path));
  const sorted = sortFileEntries(
    listed.map((entry) => entry.file),
    sortMode,
  );
  const isExact = (file: FileEntry) => exactPaths.has(file.path);
  return [...sorted.filter(isExact), ...sorted.filter((file) => !isExact(file))];
}

// The card's summary: the hit's line, or where it is when the host gave no snippet.
export function searchHitPreview(hit: WorkspaceSearchResult): FilePreviewPayload {
  return {
    path: hit.path,
    title: hit.name,
    summary: hit.snippet || `第 ${hit.firstMatchLine} 行命中`,
    createdAt: null,
    updatedAt: hit.updatedAt,
  };
}
