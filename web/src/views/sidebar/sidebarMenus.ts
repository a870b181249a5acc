import type { NodeContextMenuProps } from "../menus/NodeContextMenu";
import type { RenameRequest } from "../dialogs/RenameDialog";

// What a row asks of the sidebar: a menu at the pointer, or the rename dialog.
export type MenuRequest = Omit<NodeContextMenuProps, "x" | "y" | "onClose">;

export interface SidebarActions {
  openMenu: (at: { clientX: number; clientY: number }, menu: MenuRequest) => void;
  openRename: (request: RenameRequest) => void;
  openNewRootFolder: () => void;
}
