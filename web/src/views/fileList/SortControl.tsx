import { useCallback, useRef } from "react";
import { Check, ChevronDown } from "lucide-react";
import { useStore } from "zustand";
import { fileListStore } from "../../data/fileListStore";
import { useDismiss } from "../common/useDismiss";
import { sortModeLabel, sortModeLabels } from "./sortFileEntries";

interface SortControlProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function SortControl({ open, onOpenChange }: SortControlProps) {
  const sortMode = useStore(fileListStore, (state) => state.sortMode);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => onOpenChange(false), [onOpenChange]);
  useDismiss(ref, open, close);

  return (
    <div className="sort-control" ref={ref}>
      <button type="button" className="sort-button" aria-haspopup="menu" aria-expanded={open} onClick={() => onOpenChange(!open)}>
        <span>{sortModeLabel(sortMode)}</span>
        <ChevronDown size={12} aria-hidden />
      </button>
      {open && (
        <div className="menu-surface sort-menu" role="menu">
          {sortModeLabels.map(([mode, label]) => (
            <button
              key={mode}
              type="button"
              role="menuitemradio"
              aria-checked={mode === sortMode}
              className="menu-item"
              onClick={() => {
                fileListStore.getState().setSortMode(mode);
                close();
              }}
            >
              <span className="sort-check">{mode === sortMode && <Check size={13} aria-hidden />}</span>
              <span>{label}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
