import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { MouseEvent } from "react";
import { useStore } from "zustand";
import type { FileEntry } from "../../data/fileKinds";
import { fileListStore } from "../../data/fileListStore";
import { openDocumentStore } from "../../data/openDocumentStore";
import { recentlyDeletedStore } from "../../data/recentlyDeletedStore";
import { workspaceStore } from "../../data/workspaceStore";
import { ALL_FILES_ID, RECENTLY_DELETED_ID } from "../../data/workspaceTree";
import { requestOpenFileById } from "../common/openRequests";
import { folderFileEntries, selectedFolderNode } from "../common/workspaceFiles";
import { RenameDialog } from "../dialogs/RenameDialog";
import { NodeContextMenu, takeContextMenuEvent, type NodeContextMenuProps } from "../menus/NodeContextMenu";
import { DeletedList } from "../recentlyDeleted/DeletedList";
import type { RenameRequest } from "../sidebar/sidebarMenus";
import { fileCardMenu } from "./fileCardMenu";
import { FileCardList, type FileCardListHandle } from "./FileCardList";
import { FileListHeader } from "./FileListHeader";
import { FileListTools } from "./FileListTools";
import { sortFileEntries } from "./sortFileEntries";
import { usePreviewPacing } from "./usePreviewPacing";

const editingBodyClass = "quillora-editor-mode-editing";

function headerTexts(activeFolderId: string | null, folderName: string | null) {
  if (activeFolderId === ALL_FILES_ID) return { caption: "所有资料夹", title: "全部文件" };
  if (activeFolderId === RECENTLY_DELETED_ID) return { caption: "删除缓冲区", title: "最近删除" };
  return { caption: "当前资料夹", title: folderName ?? "未选择资料夹" };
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
  const [rename, setRename] = useState<RenameRequest | null>(null);
  const list = useRef<FileCardListHandle>(null);

  const inRecentlyDeleted = activeFolderId === RECENTLY_DELETED_ID;
  const isAll = activeFolderId === ALL_FILES_ID;
  const { caption, title } = headerTexts(activeFolderId, selectedFolderNode(folders, activeFolderId)?.name ?? null);
  const cards = useMemo(() => sortFileEntries(folderFileEntries(folders, activeFolderId), sortMode), [folders, activeFolderId, sortMode]);
  const hasQuery = query.trim() !== "";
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
        await requestOpenFileById(file.id);
      };
      if (documents.pendingEmptyFile?.id === file.id) void open();
      else void documents.runAfterPendingCleanup(open);
    },
    [],
  );

  const onContextMenu = useCallback((file: FileEntry, event: MouseEvent) => {
    takeContextMenuEvent(event);
    setMenu({ ...fileCardMenu(file, setRename), x: event.clientX, y: event.clientY, onClose: () => setMenu(null) });
  }, []);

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
            showParentFolder={isAll}
            revealKey={`${activeFolderId}|${query}|${sortMode}`}
            onOpen={onOpen}
            onContextMenu={onContextMenu}
          />
        </>
      )}
      {menu && <NodeContextMenu {...menu} />}
      <RenameDialog
        open={rename !== null}
        title={rename?.title ?? ""}
        initialName={rename?.initialName ?? ""}
        kind="file"
        onRename={rename?.onRename ?? (async () => undefined)}
        onClose={() => setRename(null)}
      />
    </section>
  );
}
