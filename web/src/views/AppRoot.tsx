import { useEffect, useMemo, useRef } from "react";
import type { CSSProperties } from "react";
import { useStore } from "zustand";
import { lastWorkspaceStateStore } from "../data/lastWorkspaceStateStore";
import { followExternalChanges } from "../data/externalChanges";
import { layoutSettingsStore } from "../data/layoutSettingsStore";
import { restoreRememberedLayout } from "../data/rememberedLayout";
import { openDocumentStore } from "../data/openDocumentStore";
import { workspaceStore } from "../data/workspaceStore";
import { RECENTLY_DELETED_ID } from "../data/workspaceTree";
import { chooseFile } from "./common/automaticFileChoice";
import { showFileFolder } from "./common/showFileFolder";
import { closeActiveFileSaved, openRequestStore, requestOpenFileById } from "./common/openRequests";
import { EditorPane } from "./editor/EditorPane";
import { FileListPane } from "./fileList/FileListPane";
import { PanelLayout } from "./shell/PanelLayout";
import { useAppShortcuts } from "./shell/shortcuts";
import { ToastHost } from "./shell/ToastHost";
import { RootSidebar } from "./sidebar/RootSidebar";

let bootLoadsStarted = false;

// The settings, the roots and the saved state are asked for once; the page's script starts
// them before the first render, so the host answers while the views are being drawn.
export function startBootLoads() {
  if (bootLoadsStarted) return;
  bootLoadsStarted = true;
  void workspaceStore.getState().initialize();
  void layoutSettingsStore.getState().initializeSettings();
  void lastWorkspaceStateStore.getState().initializeWorkspaceState();
  void restoreRememberedLayout();
}

function useBoot() {
  useEffect(startBootLoads, []);

  // A blank new note that was cleaned up leaves its folder changed on disk.
  useEffect(() => {
    const onCleared = (event: Event) => {
      const rootFolderId = (event as CustomEvent<{ rootFolderId?: string | null }>).detail?.rootFolderId;
      const workspace = workspaceStore.getState();
      void (rootFolderId ? workspace.refreshRootFolder(rootFolderId) : workspace.refreshAllRootFolders()).catch(() => undefined);
    };
    window.addEventListener("quillora:pending-empty-file-cleared", onCleared);
    return () => window.removeEventListener("quillora:pending-empty-file-cleared", onCleared);
  }, []);

  // Renewed only when the joined list of root paths changes, not when a tree is read again.
  const rootPathsKey = useStore(workspaceStore, (state) => JSON.stringify(state.folders.map((root) => root.path)));
  useEffect(() => followExternalChanges(JSON.parse(rootPathsKey) as string[]), [rootPathsKey]);
}

// Keeps a file open whenever the selected folder has one, and reopens the last file once.
function useAutomaticFileChoice() {
  const folders = useStore(workspaceStore, (state) => state.folders);
  const activeFolderId = useStore(workspaceStore, (state) => state.activeFolderId);
  const workspaceReady = useStore(workspaceStore, (state) => state.initialized);
  const savedState = useStore(lastWorkspaceStateStore, (state) => state.lastWorkspaceState);
  const savedStateReady = useStore(lastWorkspaceStateStore, (state) => state.initialized);
  const activeFileId = useStore(openDocumentStore, (state) => state.activeFileId);
  const pendingOpens = useStore(openRequestStore, (state) => state.pendingOpens);
  const startupRestoreDone = useRef(false);

  useEffect(() => {
    if (activeFolderId === RECENTLY_DELETED_ID) {
      void closeActiveFileSaved();
      return;
    }
    if (!workspaceReady || !savedStateReady || pendingOpens > 0) return;
    const savedFilePath = startupRestoreDone.current ? null : (savedState?.selectedFilePath ?? null);
    const choice = chooseFile(folders, activeFolderId, activeFileId, savedFilePath);
    if (choice.kind !== "keep") startupRestoreDone.current = true;
    if (choice.kind === "open" && choice.showFolder) showFileFolder(choice.file);
    if (choice.kind === "open") void requestOpenFileById(choice.file.id);
    if (choice.kind === "close") void closeActiveFileSaved();
  }, [folders, activeFolderId, workspaceReady, savedState, savedStateReady, activeFileId, pendingOpens]);
}

// On its own, so that a folder or file chosen, or an open starting or ending, renders no pane
// (the panes read what they show from the stores themselves).
function AutomaticFileChoice() {
  useAutomaticFileChoice();
  return null;
}

export function AppRoot() {
  useBoot();
  useAppShortcuts();
  const density = useStore(layoutSettingsStore, (state) => state.layoutDensity);
  const layout = useStore(layoutSettingsStore, (state) => state.customEditorLayout);
  const style = useMemo(
    () =>
      ({
        "--custom-editor-font-size": `${layout.fontSize}px`,
        "--custom-editor-line-height": String(layout.lineHeight),
        "--custom-editor-paragraph-spacing": `${layout.paragraphSpacing}px`,
        "--custom-editor-letter-spacing": `${layout.letterSpacing}px`,
        "--custom-editor-horizontal-padding": `${layout.horizontalPadding}px`,
        "--custom-editor-line-width": layout.lineWidth > 0 ? `calc(${layout.fontSize}px * ${layout.lineWidth})` : "none",
      }) as CSSProperties,
    [layout],
  );

  return (
    <div
      className={`app-frame density-${density}`}
      style={style}
      onContextMenu={(event) => {
        event.preventDefault();
        window.getSelection()?.removeAllRanges();
      }}
    >
      <AutomaticFileChoice />
      <PanelLayout left={<RootSidebar />} middle={<FileListPane />} right={<EditorPane />} />
      <ToastHost />
    </div>
  );
}
