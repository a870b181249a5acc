import type { PointerEvent as ReactPointerEvent } from "react";

// A press on any of these inside a header is the control's own, never a window move.
const interactiveSelector = [
  "button",
  "input",
  "select",
  "textarea",
  "a",
  '[role="button"]',
  "[data-no-window-drag]",
  ".icon-button",
  ".tiny-icon-button",
  ".top-editor-toolbar",
  ".editor-actions",
  ".sidebar-actions",
  ".file-list-tools",
  ".sort-control",
  ".search-field",
  ".density-switcher",
  ".theme-switcher",
  ".color-menu",
].join(",");

export function startWindowDrag(event: ReactPointerEvent<HTMLElement>): void {
  if (event.button !== 0) return;
  const target = event.target as Element | null;
  if (target?.closest(interactiveSelector)) return;
  event.preventDefault();
  window.quilloraHost?.startDragging().catch(() => {
    // A refused move leaves the window where it is.
  });
}

