import { useEffect } from "react";
import type { RefObject } from "react";

// Closes a pop-up on a mouse press outside it and when the window loses focus.
export function useDismiss(ref: RefObject<HTMLElement | null>, open: boolean, onClose: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) onClose();
    };
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", onClose);
    return () => {
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", onClose);
    };
  }, [ref, open, onClose]);
}
