import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { MouseEvent } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { fileListStore } from "../../data/fileListStore";
import { openDocumentStore } from "../../data/openDocumentStore";
import { recentlyDeletedStore } from "../../data/recentlyDeletedStore";
import { searchScopePaths, workspaceSearchStore } from "../../data/workspaceSearchStore";
import { workspaceStore } from "../../data/workspaceStore";
import { ALL_FILES_ID, RECENTLY_DELETED_ID, type WorkspaceFolder } from "../../data/workspaceTree";
import { requestOpenFileById } from "../common/openRequests";
import { allFileEntries, folderFileEntries, selectedFolderNode } from "../common/workspaceFiles";
import { announceSearchOpen } from "../documentFind/searchOpenRequest";
import { useRenameDialog } from "../dialogs/RenameDialog";
import { NodeContextMenu, takeContextMenuEvent, type NodeContextMenuProps } from "../menus/NodeContextMenu";
import { DeletedList } from "../recentlyDeleted/DeletedList";
import { fileCardMenu } from "./fileCardMenu";
import { FileCardList, type FileCardListHandle } from "./FileCardList";
import { FileListHeader } from "./FileListHeader";
import { FileListTools } from "./FileListTools";
import { searchHitCards } from "./searchHitCards";
import { sortFileEntries } from "./sortFileEntries";
import { usePreviewPacing } from "./usePreviewPacing";

const editingBodyClass = "quillora-editor-mode-editing";

function headerTexts(activeFolderId: string | null, folderName: string | null) {
  if (activeFolderId === ALL_FILES_ID) return { caption: "所有资料夹", title: "全部文件" };
  if (activeFolderId === RECENTLY_DELETED_ID) return { caption: "删除缓冲区", title: "最近删除" };
  return { caption: "当前资料夹", title: folderName ?? "未选择资料夹" };
}

// Searches again whenever the trimmed query, the files in scope or the view change.
function useWorkspaceSearch(query: string, folders: readonly WorkspaceFolder[], activeFolderId: string | null) {
  // By content: a rescan that leaves the same files in scope starts no search.
  const scopeKey = useMemo(() => JSON.stringify(searchScopePaths(folders, activeFolderId)), [folders, activeFolderId]);
  const trimmed = query.trim();
  useEffect(() => {
    workspaceSearchStore.getState().requestSearch(trimmed, JSON.parse(scopeKey) as string[] | null);
  }, [trimmed, scopeKey]);
}

export function FileListPane() {
  const folders = useStore(workspaceStore, (state) => state.folders);
  const activeFolderId = useStore(workspaceStore, (state) => state.activeFolderId);
  const activeFileId = useStore(openDocumentStore, (state) => state.activeFileId);
  const sortMode = useStore(fileListStore, (state) => state.sortMode);
  const query = useStore(fileListStore, (state) => state.query);
  const deletedCount = useStore(recentlyDeletedStore, (state) => state.recentlyDeletedFiles.length);
  const [sortOpen, setSortOpen] = useState(false);
  const [menu, setMenu] = useState<NodeContextMenuProps | null>(null);
  const { openRename, renameDialog } = useRenameDialog();
  const list = useRef<FileCardListHandle>(null);

  const inRecentlyDeleted = activeFolderId === RECENTLY_DELETED_ID;
  const isAll = activeFolderId === ALL_FILES_ID;
  const { caption, title } = headerTexts(activeFolderId, selectedFolderNode(folders, activeFolderId)?.name ?? null);
  const hasQuery = query.trim() !== "";
  const hits = useStore(workspaceSearchStore, (state) => state.hits);
  const searching = useStore(workspaceSearchStore, (state) => state.searching);
  const folderCards = useMemo(() => sortFileEntries(folderFileEntries(folders, activeFolderId), sortMode), [folders, activeFolderId, sortMode]);
  const hitCards = useMemo(() => searchHitCards(hits, allFileEntries(folders), sortMode), [hits, folders, sortMode]);
  const cards = hasQuery ? hitCards : folderCards;
  useWorkspaceSearch(query, folders, activeFolderId);
  const pacing = usePreviewPacing(cards, !hasQuery && !inRecentlyDeleted);

  useEffect(() => {
    fileListStore.getState().setQuery("");
    setSortOpen(false);
    setMenu(null);
    list.current?.scrollToTop();
  }, [activeFolderId]);

  const onOpen = useCallback(
    (file: FileEntry) => {
      const documents = openDocumentStore.getState();
      if (documents.activeFileId === file.id && document.body.classList.contains(editingBodyClass)) {
        window.dispatchEvent(new CustomEvent("quillora:exit-editing"));
        return;
      }
      const open = async () => {
        const workspace = workspaceStore.getState();
        if (workspace.activeFolderId !== ALL_FILES_ID) workspace.selectFolder(workspace.activeFolderId ?? file.rootFolderId);
        if (!(await requestOpenFileById(file.id))) return;
        const query = fileListStore.getState().query;
        const hit = query.trim() ? workspaceSearchStore.getState().hits.find((candidate) => candidate.path === file.path) : undefined;
        if (hit) announceSearchOpen(file.id, query, hit);
      };
      if (documents.pendingEmptyFile?.id === file.id) void open();
      else void documents.runAfterPendingCleanup(open);
    },
    [],
  );

  const onRename = useCallback((file: FileEntry) => fileCardMenu(file, openRename).onRename?.(), [openRename]);
  const onMoveToRecentlyDeleted = useCallback((file: FileEntry) => fileCardMenu(file, openRename).onDelete?.(), [openRename]);

  const onContextMenu = useCallback(
    (file: FileEntry, event: MouseEvent) => {
      takeContextMenuEvent(event);
      setMenu({ ...fileCardMenu(file, openRename), x: event.clientX, y: event.clientY, onClose: () => setMenu(null) });
    },
    [openRename],
  );

  return (
    <section className="file-list-pane" onPointerEnter={pacing.onPointerEnter} onPointerLeave={pacing.onPointerLeave}>
      <FileListHeader caption={caption} title={title} count={inRecentlyDeleted ? deletedCount : cards.length} />
      {inRecentlyDeleted ? (
        <DeletedList />
      ) : (
        <>
          <FileListTools
            placeholder={isAll ? "搜索全部文件内容" : `搜索“${title}”下的文件内容`}
            sortOpen={sortOpen}
            onSortOpenChange={setSortOpen}
          />
          <FileCardList
            ref={list}
            cards={cards}
            activeFileId={activeFileId}
            searchHits={hasQuery ? { hits, searching } : null}
            showParentFolder={isAll}
            revealKey={`${activeFolderId}|${query}|${sortMode}`}
            onOpen={onOpen}
            onRename={onRename}
            onMoveToRecentlyDeleted={onMoveToRecentlyDeleted}
            onContextMenu={onContextMenu}
          />
        </>
      )}
      {menu && <NodeContextMenu {...menu} />}
      {renameDialog}
    </section>
  );
}
