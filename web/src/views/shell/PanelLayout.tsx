import { useState } from "react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { paneWidthStore } from "../../data/paneWidthStore";
import { sidebarStore } from "../../data/sidebarStore";
import { PanelDivider } from "./PanelDivider";

interface PanelLayoutProps {
  left: ReactNode;
  middle: ReactNode;
  right: ReactNode;
}

export function PanelLayout({ left, middle, right }: PanelLayoutProps) {
  const collapsed = useStore(sidebarStore, (state) => state.isRootSidebarCollapsed);
  const widths = useStore(paneWidthStore, (state) => state.widths);
  // The collapse animation must not make a dragged pane lag behind the pointer.
  const [resizing, setResizing] = useState(false);

  return (
    <div className={`panel-layout${collapsed ? " is-sidebar-collapsed" : ""}${resizing ? " is-resizing" : ""}`}>
      <div className="panel panel-left" style={{ width: collapsed ? 0 : widths.left }} aria-hidden={collapsed || undefined}>
        {left}
      </div>
      {!collapsed && <PanelDivider pane="left" width={widths.left} onResizing={setResizing} />}
      <div className="panel panel-middle" style={{ width: widths.middle }}>
        {middle}
      </div>
      <PanelDivider pane="middle" width={widths.middle} onResizing={setResizing} />
      <div className="panel panel-right">{right}</div>
    </div>
  );
}
