import { useCallback, useMemo, useRef } from "react";
import type { KeyboardEvent, MouseEvent, RefObject } from "react";
import { useStore } from "zustand";
import { openDocumentStore } from "../../data/openDocumentStore";
import type { FileTreeNode } from "../../data/records";
import { treeExpansionStore } from "../../data/treeExpansionStore";
import { workspaceStore } from "../../data/workspaceStore";
import { findParentDirectory, type WorkspaceFolder } from "../../data/workspaceTree";
import { requestOpenFileById } from "../common/openRequests";
import { useVirtualRange } from "../common/useVirtualRange";
import { takeContextMenuEvent } from "../menus/NodeContextMenu";
import { shortcutKeys } from "../shell/shortcuts";
import { directoryMenu, fileMenu } from "./treeNodeMenus";
import { cachedFileCounts } from "./treeCounts";
import { visibleTreeRows } from "./treeRows";
import type { SidebarActions } from "./sidebarMenus";
import { TreeRow } from "./TreeRow";

export const treeRowHeight = 28;

interface FolderTreeProps {
  root: WorkspaceFolder;
  scroller: RefObject<HTMLElement | null>;
  actions: SidebarActions;
}

// A root's tree as one list of rows, only those near the view mounted, so folders with
// thousands of entries scroll as lightly as small ones.
export function FolderTree({ root, scroller, actions }: FolderTreeProps) {
  const expandedIds = useStore(treeExpansionStore, (state) => state.expandedIds);
  const activeFolderId = useStore(workspaceStore, (state) => state.activeFolderId);
  const activeFileId = useStore(openDocumentStore, (state) => state.activeFileId);
  const tree = root.tree ?? [];
  const rows = useMemo(() => visibleTreeRows(tree, expandedIds), [tree, expandedIds]);
  const counts = cachedFileCounts(tree);
  const list = useRef<HTMLDivElement>(null);
  const { start, end } = useVirtualRange(scroller, list, rows.length, treeRowHeight);

  const onClick = useCallback(
    (node: FileTreeNode) => {
      const documents = openDocumentStore.getState();
      if (node.kind === "directory") {
        void documents.runAfterPendingCleanup(async () => workspaceStore.getState().selectFolder(node.id));
        treeExpansionStore.getState().toggleExpanded(node.id);
        return;
      }
      // The parent is looked up on the click, so that folding a folder renders no other row.
      const open = async () => {
        workspaceStore.getState().selectFolder(findParentDirectory(root.tree ?? [], node.id)?.id ?? root.id);
        await requestOpenFileById(node.id);
      };
      if (documents.pendingEmptyFile?.id === node.id) void open();
      else void documents.runAfterPendingCleanup(open);
    },
    [root.tree, root.id],
  );

  const menuOf = useCallback(
    (node: FileTreeNode) => (node.kind === "directory" ? directoryMenu(node, actions) : fileMenu(node, root, actions)),
    [actions, root],
  );

  const onMenu = useCallback(
    (node: FileTreeNode, event: MouseEvent) => {
      takeContextMenuEvent(event);
      actions.openMenu(event, menuOf(node));
    },
    [actions, menuOf],
  );

  const onKeyDown = useCallback(
    (node: FileTreeNode, event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const menu = menuOf(node);
      const action =
        event.key === shortcutKeys.rename ? menu.onRename : event.key === shortcutKeys.moveToRecentlyDeleted ? menu.onDelete : undefined;
      if (!action) return;
      event.preventDefault();
      action();
    },
    [menuOf],
  );

  return (
    <div ref={list} className="folder-tree" role="group" style={{ height: rows.length * treeRowHeight }}>
      {rows.slice(start, end).map((row, offset) => (
        <TreeRow
          key={row.node.id}
          node={row.node}
          rootId={root.id}
          depth={row.depth}
          top={(start + offset) * treeRowHeight}
          active={row.node.kind === "directory" ? row.node.id === activeFolderId : row.node.id === activeFileId}
          expanded={expandedIds.has(row.node.id)}
          count={counts.byDirectory.get(row.node.id) ?? 0}
          onClick={onClick}
          onKeyDown={onKeyDown}
          onMenu={onMenu}
        />
      ))}
    </div>
  );
}
