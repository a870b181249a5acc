import type { MouseEvent, PointerEvent as ReactPointerEvent, RefObject } from "react";
import { ChevronDown, ChevronRight, Ellipsis, Folder } from "lucide-react";
import { useStore } from "zustand";
import { abbreviateHomePath } from "../../data/fileNaming";
import { openDocumentStore } from "../../data/openDocumentStore";
import { treeExpansionStore } from "../../data/treeExpansionStore";
import { workspaceStore } from "../../data/workspaceStore";
import type { WorkspaceFolder } from "../../data/workspaceTree";
import { useFolderDropTarget } from "../common/cardDrag";
import { takeContextMenuEvent } from "../menus/NodeContextMenu";
import { FolderTree } from "./FolderTree";
import type { SidebarActions } from "./sidebarMenus";
import { cachedFileCounts } from "./treeCounts";
import { rootMenu } from "./treeNodeMenus";
import type { RootDragState } from "./useRootReorder";

interface RootGroupProps {
  root: WorkspaceFolder;
  scroller: RefObject<HTMLElement | null>;
  actions: SidebarActions;
  drag: RootDragState;
  onRootPointerDown: (rootId: string, event: ReactPointerEvent) => void;
  isSwallowedClick: () => boolean;
}

function dragClasses(rootId: string, drag: RootDragState): string {
  if (drag.draggingId === rootId) return " is-dragging";
  if (drag.targetId === rootId) return ` is-drop-over is-drop-${drag.position}`;
  return "";
}

export function RootGroup({ root, scroller, actions, drag, onRootPointerDown, isSwallowedClick }: RootGroupProps) {
  const expanded = useStore(treeExpansionStore, (state) => state.expandedRootIds.has(root.id));
  const active = useStore(workspaceStore, (state) => state.activeFolderId === root.id);
  const count = cachedFileCounts(root.tree ?? []).total;
  const { isDropTarget, dropProps } = useFolderDropTarget(root.id, root);

  const select = () => {
    if (isSwallowedClick()) return;
    void openDocumentStore.getState().runAfterPendingCleanup(async () => {
      workspaceStore.getState().selectFolder(root.id);
      if (!treeExpansionStore.getState().expandedRootIds.has(root.id)) treeExpansionStore.getState().toggleRootExpanded(root.id);
    });
  };
  const openMenu = (event: MouseEvent) => {
    takeContextMenuEvent(event);
    actions.openMenu(event, rootMenu(root));
  };

  return (
    <div className={`root-group${dragClasses(root.id, drag)}`} data-root-folder-id={root.id}>
      <div
        className={`sidebar-row root-row${active ? " is-active" : ""}${root.loadError ? " is-unavailable" : ""}${isDropTarget ? " is-drop-target" : ""}`}
        onContextMenu={openMenu}
        {...dropProps}
        onPointerDown={(event) => {
          if (!(event.target as Element).closest(".row-more, .root-toggle")) onRootPointerDown(root.id, event);
        }}
      >
        <button
          type="button"
          className="tiny-icon-button root-toggle"
          aria-label={`${expanded ? "收起" : "展开"} ${root.name}`}
          onClick={() => treeExpansionStore.getState().toggleRootExpanded(root.id)}
        >
          {expanded ? <ChevronDown size={13} aria-hidden /> : <ChevronRight size={13} aria-hidden />}
        </button>
        <button type="button" className="sidebar-row-main root-select" title={root.loadError ?? root.path} onClick={select}>
          <Folder size={15} className="folder-icon" fill="currentColor" aria-hidden />
          <span className="root-text">
            <strong className="sidebar-row-name">{root.name}</strong>
            <span className="root-path">{abbreviateHomePath(root.path)}</span>
          </span>
        </button>
        <button type="button" className="tiny-icon-button row-more" title="资料夹菜单" aria-label="资料夹菜单" onClick={openMenu}>
          <Ellipsis size={14} aria-hidden />
        </button>
        <em className="sidebar-count">{count}</em>
      </div>
      {expanded && <FolderTree root={root} scroller={scroller} actions={actions} />}
    </div>
  );
}
