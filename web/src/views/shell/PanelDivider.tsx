import { useRef } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";
import { paneWidthLimits, paneWidthStore, type ResizablePane } from "../../data/paneWidthStore";

interface PanelDividerProps {
  pane: ResizablePane;
  width: number;
  onResizing: (resizing: boolean) => void;
}

// A 1 px line with a wider grab zone; dragging resizes the pane to its left.
export function PanelDivider({ pane, width, onResizing }: PanelDividerProps) {
  const drag = useRef<{ startX: number; startWidth: number } | null>(null);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    drag.current = { startX: event.clientX, startWidth: width };
    onResizing(true);
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    paneWidthStore.getState().setWidth(pane, drag.current.startWidth + event.clientX - drag.current.startX);
  };
  const endDrag = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    drag.current = null;
    onResizing(false);
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    void paneWidthStore.getState().rememberWidths();
  };

  return (
    <div
      className="panel-divider"
      data-pane={pane}
      role="separator"
      aria-orientation="vertical"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onDoubleClick={() => {
        paneWidthStore.getState().setWidth(pane, paneWidthLimits[pane].initial);
        void paneWidthStore.getState().rememberWidths();
      }}
    />
  );
}
