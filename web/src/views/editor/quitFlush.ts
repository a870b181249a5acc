// Nothing typed is lost when the window closes, the app quits or the page goes away: the pending
// edit is saved at once instead of 2500 ms after the last key.
import { useEffect, useRef } from "react";
import type { FileEntry } from "../../data/fileKinds";
import { holdsUnsavedEdits, openDocumentStore } from "../../data/openDocumentStore";
import { takeUnreportedEdits } from "../../data/editHandOver";

declare global {
  interface Window {
    // Called by the host before it closes the window; the window closes when this settles.
    quilloraFlushBeforeQuit?: () => Promise<boolean>;
  }
}

export async function savePendingEdits(file: FileEntry | null): Promise<boolean> {
  takeUnreportedEdits();
  if (!file?.editable) return true;
  if (!holdsUnsavedEdits(file.id)) return true;
  return openDocumentStore.getState().saveFileContent(file.id, file.path);
}

export function useQuitFlush(file: FileEntry | null): void {
  const fileRef = useRef(file);
  fileRef.current = file;
  useEffect(() => {
    const flush = () => savePendingEdits(fileRef.current);
    // The save starts within this event; the served page's bridge sends it so that it outlives the page.
    const onPageHide = () => void flush();
    window.quilloraFlushBeforeQuit = flush;
    window.addEventListener("pagehide", onPageHide);
    return () => {
      delete window.quilloraFlushBeforeQuit;
      window.removeEventListener("pagehide", onPageHide);
    };
  }, []);
}
