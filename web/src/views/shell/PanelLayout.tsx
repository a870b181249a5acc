import { useState } from "react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { sidebarStore } from "../../data/sidebarStore";
import { PanelDivider } from "./PanelDivider";
import { paneWidthLimits } from "./panelWidths";

interface PanelLayoutProps {
  left: ReactNode;
  middle: ReactNode;
  right: ReactNode;
}

export function PanelLayout({ left, middle, right }: PanelLayoutProps) {
  const collapsed = useStore(sidebarStore, (state) => state.isRootSidebarCollapsed);
  const [leftWidth, setLeftWidth] = useState(paneWidthLimits.left.initial);
  const [middleWidth, setMiddleWidth] = useState(paneWidthLimits.middle.initial);
  // The collapse animation must not make a dragged pane lag behind the pointer.
  const [resizing, setResizing] = useState(false);

  return (
    <div className={`panel-layout${collapsed ? " is-sidebar-collapsed" : ""}${resizing ? " is-resizing" : ""}`}>
      <div className="panel panel-left" style={{ width: collapsed ? 0 : leftWidth }} aria-hidden={collapsed || undefined}>
        {left}
      </div>
      {!collapsed && <PanelDivider pane="left" width={leftWidth} onWidth={setLeftWidth} onResizing={setResizing} />}
      <div className="panel panel-middle" style={{ width: middleWidth }}>
        {middle}
      </div>
      <PanelDivider pane="middle" width={middleWidth} onWidth={setMiddleWidth} onResizing={setResizing} />
      <div className="panel panel-right">{right}</div>
    </div>
  );
}
