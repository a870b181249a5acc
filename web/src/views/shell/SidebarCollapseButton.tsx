import { PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { useStore } from "zustand";
import { sidebarStore } from "../../data/sidebarStore";

export function SidebarCollapseButton() {
  const collapsed = useStore(sidebarStore, (state) => state.isRootSidebarCollapsed);
  const label = collapsed ? "展开资料夹栏" : "折叠资料夹栏";
  const Icon = collapsed ? PanelLeftOpen : PanelLeftClose;
  return (
    <button
      type="button"
      className="icon-button"
      title={label}
      aria-label={label}
      onClick={() => sidebarStore.getState().toggleRootSidebarCollapsed()}
    >
      <Icon size={16} aria-hidden />
    </button>
  );
}
