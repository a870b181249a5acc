import { type ReactNode, type RefObject, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";

interface ToolbarPopoverProps {
  anchorRef: RefObject<HTMLElement | null>;
  className: string;
  onClose: () => void;
  children: ReactNode;
}

// A floating menu 6 px below its button's bottom-left corner; closes on an outside press and on Escape.
export function ToolbarPopover({ anchorRef, className, onClose, children }: ToolbarPopoverProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState({ left: 0, top: 0 });

  useLayoutEffect(() => {
    const rect = anchorRef.current?.getBoundingClientRect();
    if (rect) setPosition({ left: rect.left, top: rect.bottom + 6 });
  }, [anchorRef]);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!menuRef.current?.contains(target) && !anchorRef.current?.contains(target)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("keydown", onKey);
    };
  }, [anchorRef, onClose]);

  return createPortal(
    <div ref={menuRef} className={`toolbar-popover ${className}`} style={position} data-toolbar-popover="true">
      {children}
    </div>,
    document.body,
  );
}
