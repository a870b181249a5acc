// Nothing typed is lost when the window closes, the app quits or the page goes away: the pending
// edit is saved at once instead of 2500 ms after the last key.
import { useEffect } from "react";
import { takeUnreportedEdits } from "../../data/editHandOver";
import { holdsUnsavedEdits, openDocumentStore, savePathOf } from "../../data/openDocumentStore";
import { workspaceStore } from "../../data/workspaceStore";
import { allFileEntries } from "../common/workspaceFiles";
import { putHeldKeysIntoText } from "./caretCarry";

declare global {
  interface Window {
    // Called by the host before it closes the window; the window closes when this settles.
    quilloraFlushBeforeQuit?: () => Promise<boolean>;
  }
}

// The open file, also when another program just moved it out of the tree.
export async function savePendingEdits(): Promise<boolean> {
  putHeldKeysIntoText();
  takeUnreportedEdits();
  const documents = openDocumentStore.getState();
  const activeId = documents.activeFileId;
  if (activeId === null || !holdsUnsavedEdits(activeId)) return true;
  const savePath = savePathOf(activeId, allFileEntries(workspaceStore.getState().folders));
  return savePath === undefined || documents.saveFileContent(activeId, savePath);
}

export function useQuitFlush(): void {
  useEffect(() => {
    const flush = () => savePendingEdits();
    // The save starts within this event; the served page's bridge sends it so that it outlives the page.
    const onPageHide = () => void savePendingEdits();
    window.quilloraFlushBeforeQuit = flush;
    window.addEventListener("pagehide", onPageHide);
    return () => {
      delete window.quilloraFlushBeforeQuit;
      window.removeEventListener("pagehide", onPageHide);
    };
  }, []);
}
