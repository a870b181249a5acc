import { useEffect, useRef } from "react";
import type { SyntheticEvent } from "react";
import { useStore } from "zustand";
import { documentFindStore } from "./documentFindStore";
import "./documentFind.css";

// Presses and clicks in the bar stay in the bar.
const keepInside = (event: SyntheticEvent) => event.stopPropagation();

export function findCountText(query: string, index: number, count: number): string {
  if (!query.trim()) return "0/0";
  return `${count > 0 ? index + 1 : 0}/${count}`;
}

export function DocumentFindBar() {
  const open = useStore(documentFindStore, (state) => state.open);
  const query = useStore(documentFindStore, (state) => state.query);
  const index = useStore(documentFindStore, (state) => state.index);
  const count = useStore(documentFindStore, (state) => state.count);
  const focusRequests = useStore(documentFindStore, (state) => state.focusRequests);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    input.current?.focus();
    input.current?.select();
  }, [open, focusRequests]);

  if (!open) return null;
  const find = documentFindStore.getState();
  const step = (delta: number) => documentFindStore.getState().find(documentFindStore.getState().index + delta, true);
  return (
    <div
      className="document-find-bar"
      role="search"
      onKeyDown={keepInside}
      onMouseDown={keepInside}
      onPointerDown={keepInside}
      onClick={keepInside}
    >
      <input
        ref={input}
        value={query}
        placeholder="查找"
        aria-label="查找"
        onChange={(event) => find.setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            step(event.shiftKey ? -1 : 1);
          } else if (event.key === "Escape") {
            event.preventDefault();
            find.closeBar();
          }
        }}
      />
      <span className="document-find-count">{findCountText(query, index, count)}</span>
      <button type="button" aria-label="上一个" disabled={count === 0} onClick={() => step(-1)}>
        ‹
      </button>
      <button type="button" aria-label="下一个" disabled={count === 0} onClick={() => step(1)}>
        ›
      </button>
      <button type="button" className="document-find-done" onClick={() => find.closeBar()}>
        完成
      </button>
    </div>
  );
}
