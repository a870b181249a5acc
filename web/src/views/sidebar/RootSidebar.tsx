import { useCallback, useMemo, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import { useStore } from "zustand";
import { commandClient } from "../../data/commandClient";
import { workspaceStore } from "../../data/workspaceStore";
import { rootsInOrder } from "../common/workspaceFiles";
import { NewRootFolderDialog } from "../dialogs/NewRootFolderDialog";
import { useRenameDialog } from "../dialogs/RenameDialog";
import { NodeContextMenu, type NodeContextMenuProps } from "../menus/NodeContextMenu";
import { movedIndex } from "../shell/shortcuts";
import { RecentlyDeletedEntry } from "../recentlyDeleted/RecentlyDeletedEntry";
import { AllFilesRow } from "./AllFilesRow";
import { createRootFolderWithToast } from "./rootFolderCreation";
import { RootGroup } from "./RootGroup";
import { SettingsNotice } from "./SettingsNotice";
import { SidebarHeader } from "./SidebarHeader";
import type { SidebarActions } from "./sidebarMenus";
import { useRootReorder } from "./useRootReorder";

const rowSelector = ".sidebar-row-main, .recently-deleted-entry, .tree-row-main";

// Up, Down, Home and End move the focus through the rows as they stand; Enter opens as a click does.
function moveThroughRows(event: KeyboardEvent<HTMLElement>) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>(rowSelector)];
  const index = rows.indexOf(event.target as HTMLElement);
  const next = index < 0 ? null : movedIndex(event.key, index, rows.length);
  if (next === null) return;
  event.preventDefault();
  rows[next].focus();
}

export function RootSidebar() {
  const folders = useStore(workspaceStore, (state) => state.folders);
  const roots = useMemo(() => rootsInOrder(folders), [folders]);
  const scroller = useRef<HTMLDivElement>(null);
  const [menu, setMenu] = useState<NodeContextMenuProps | null>(null);
  const { openRename, renameDialog } = useRenameDialog();
  const [newRootOpen, setNewRootOpen] = useState(false);
  const { drag, onRootPointerDown, isSwallowedClick } = useRootReorder();

  const closeMenu = useCallback(() => setMenu(null), []);
  const actions = useMemo<SidebarActions>(
    () => ({
      openMenu: (at, request) => setMenu({ ...request, x: at.clientX, y: at.clientY, onClose: closeMenu }),
      openRename,
      openNewRootFolder: () => setNewRootOpen(true),
    }),
    [closeMenu, openRename],
  );

  return (
    <aside className="root-sidebar" aria-label="资料夹">
      <SidebarHeader onNewRootFolder={actions.openNewRootFolder} />
      <SettingsNotice />
      <div ref={scroller} className="sidebar-scroll" onKeyDown={moveThroughRows}>
        <AllFilesRow actions={actions} />
        {roots.map((root) => (
          <RootGroup
            key={root.id}
            root={root}
            scroller={scroller}
            actions={actions}
            drag={drag}
            onRootPointerDown={onRootPointerDown}
            isSwallowedClick={isSwallowedClick}
          />
        ))}
        <RecentlyDeletedEntry />
      </div>
      {menu && <NodeContextMenu {...menu} />}
      {renameDialog}
      <NewRootFolderDialog
        open={newRootOpen}
        onClose={() => setNewRootOpen(false)}
        onCreate={(name) => void createRootFolderWithToast(name)}
        locationHint={commandClient.isHostAvailable ? "系统文件夹选择器" : "桌面 / Desktop（Mock）"}
      />
    </aside>
  );
}
