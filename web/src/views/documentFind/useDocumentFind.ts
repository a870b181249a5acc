// The editor pane's side of the find: Ctrl-F or Cmd-F, workspace hits handed over by the file
// list, and finding again while the document changes under an open bar.
import { useEffect } from "react";
import { useStore } from "zustand";
import { documentFindStore } from "./documentFindStore";
import { clearFindHighlights } from "./findHighlights";
import { workspaceSearchOpenEvent, type SearchOpenRequest } from "./searchOpenRequest";

const afterTwoFrames = (action: () => void) => {
  let second = 0;
  const first = requestAnimationFrame(() => (second = requestAnimationFrame(action)));
  return () => {
    cancelAnimationFrame(first);
    cancelAnimationFrame(second);
  };
};

export interface DocumentFindInputs {
  openFileId: string | null;
  // The whole text is in the store.
  loaded: boolean;
  // The rendered document shows that text (a Markdown editor has painted).
  visuallyReady: boolean;
  text: string | undefined;
}

export function useDocumentFind({ openFileId, loaded, visuallyReady, text }: DocumentFindInputs): void {
  const open = useStore(documentFindStore, (state) => state.open);
  const query = useStore(documentFindStore, (state) => state.query);
  const pendingRequest = useStore(documentFindStore, (state) => state.pendingRequest);

  useEffect(() => {
    if (openFileId === null) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== "f" || !(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      documentFindStore.getState().openBar();
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [openFileId]);

  useEffect(() => {
    const onSearchOpen = (event: Event) => {
      const request = (event as CustomEvent<SearchOpenRequest | null>).detail;
      if (request && typeof request.fileId === "string") documentFindStore.getState().receiveSearchOpen(request);
    };
    window.addEventListener(workspaceSearchOpenEvent, onSearchOpen);
    return () => window.removeEventListener(workspaceSearchOpenEvent, onSearchOpen);
  }, []);

  useEffect(() => {
    if (openFileId === null) documentFindStore.getState().reset();
  }, [openFileId]);

  useEffect(() => () => clearFindHighlights(), []);

  useEffect(() => {
    if (openFileId === null || pendingRequest?.fileId !== openFileId || !loaded || !visuallyReady) return;
    return afterTwoFrames(() => documentFindStore.getState().applyPendingRequest(openFileId));
  }, [openFileId, pendingRequest, loaded, visuallyReady, text]);

  // The marks follow edits while the bar is open.
  useEffect(() => {
    if (!open || openFileId === null) return;
    const frame = requestAnimationFrame(() => documentFindStore.getState().find(undefined, false));
    return () => cancelAnimationFrame(frame);
  }, [open, openFileId, query, loaded, visuallyReady, text]);
}
