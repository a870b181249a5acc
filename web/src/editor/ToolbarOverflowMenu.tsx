import { ChevronsRight, type LucideIcon } from "lucide-react";
import { type MouseEvent, type RefObject, useCallback, useRef, useState } from "react";
import type { EditorCommandApi } from "./editorCommands";
import { ToolbarPopover } from "./ToolbarPopover";

export interface ToolbarOverflowItem {
  // The value of the control's data-toolbar-item.
  id: string;
  label: string;
  icon: LucideIcon;
}

interface ToolbarOverflowMenuProps {
  stripRef: RefObject<HTMLElement | null>;
  items: readonly ToolbarOverflowItem[];
  headingOptions: readonly { value: number; label: string }[];
  api: EditorCommandApi | null;
  disabled: boolean;
}

// The controls of the strip that the strip's width cuts off, wholly or in part.
function cutOffControls(strip: HTMLElement): HTMLElement[] {
  const bounds = strip.getBoundingClientRect();
  return [...strip.querySelectorAll<HTMLElement>("[data-toolbar-item]")].filter((control) => {
    const rect = control.getBoundingClientRect();
    return rect.left < bounds.left - 0.5 || rect.right > bounds.right + 0.5;
  });
}

// "更多格式": every control the strip cannot show at this width. Choosing one brings it into
// view and presses it, so its own menu (colours, link) opens beside it as usual.
export function ToolbarOverflowMenu({ stripRef, items, headingOptions, api, disabled }: ToolbarOverflowMenuProps) {
  const [cutOff, setCutOff] = useState<HTMLElement[] | null>(null);
  const anchorRef = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => setCutOff(null), []);
  const keepSelection = (event: MouseEvent) => {
    event.preventDefault();
    api?.rememberSelection();
  };
  const press = (control: HTMLElement) => {
    close();
    control.scrollIntoView({ block: "nearest", inline: "nearest" });
    control.click();
  };
  const entry = (control: HTMLElement) => {
    const id = control.dataset.toolbarItem;
    if (id === "heading") {
      return headingOptions.map((option) => (
        <button
          role="menuitem"
          key={`heading-${option.value}`}
          type="button"
          onMouseDown={keepSelection}
          onClick={() => {
            close();
            api?.heading(option.value);
          }}
        >
          <span className="toolbar-overflow-icon" aria-hidden />
          {option.label}
        </button>
      ));
    }
    const item = items.find((candidate) => candidate.id === id);
    if (!item) return [];
    const Icon = item.icon;
    return [
      <button role="menuitem" key={item.id} type="button" onMouseDown={keepSelection} onClick={() => press(control)}>
        <Icon size={14} aria-hidden />
        {item.label}
      </button>,
    ];
  };
  return (
    <>
      <button
        ref={anchorRef}
        type="button"
        className={`toolbar-button toolbar-overflow-button${cutOff ? " is-active" : ""}`}
        title="更多格式"
        aria-label="更多格式"
        aria-haspopup="menu"
        aria-expanded={cutOff !== null}
        disabled={disabled}
        onMouseDown={keepSelection}
        onClick={() => setCutOff((open) => (open || !stripRef.current ? null : cutOffControls(stripRef.current)))}
      >
        <ChevronsRight size={15} aria-hidden />
      </button>
      {cutOff && (
        <ToolbarPopover anchorRef={anchorRef} className="toolbar-overflow-menu" onClose={close}>
          <div role="menu" aria-label="更多格式">
            {cutOff.flatMap(entry)}
          </div>
        </ToolbarPopover>
      )}
    </>
  );
}
