// The file list hands a workspace search hit to the editor pane with this window event.
import type { WorkspaceSearchResult } from "../../data/records";

export const workspaceSearchOpenEvent = "quillora:workspace-search-open";

export interface SearchOpenRequest {
  fileId: string;
  query: string;
  matchText: string;
  firstMatchLine: number;
  firstMatchColumn: number;
  firstMatchByte: number;
}

export function announceSearchOpen(fileId: string, query: string, hit: WorkspaceSearchResult): void {
  const trimmed = query.trim();
  const request: SearchOpenRequest = {
    fileId,
    query: trimmed,
    matchText: trimmed,
    firstMatchLine: hit.firstMatchLine,
    firstMatchColumn: hit.firstMatchColumn,
    firstMatchByte: hit.firstMatchByte,
  };
  window.dispatchEvent(new CustomEvent<SearchOpenRequest>(workspaceSearchOpenEvent, { detail: request }));
}
