import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { RefObject } from "react";

export interface VirtualRange {
  start: number;
  end: number;
}

// Rows drawn beyond each edge of the view, so a fast scroll does not show gaps.
const overscanRows = 6;
// Before the first layout, assume a tall window rather than drawing nothing.
const initialViewportHeight = 900;

export function visibleRange(
  scrollTop: number,
  viewportHeight: number,
  listOffset: number,
  rowHeight: number,
  count: number,
): VirtualRange {
  const first = Math.floor((scrollTop - listOffset) / rowHeight);
  const last = Math.ceil((scrollTop - listOffset + viewportHeight) / rowHeight);
  return { start: Math.max(0, first - overscanRows), end: Math.min(count, Math.max(0, last + overscanRows)) };
}

// Which of `count` equally tall rows of `list` lie in or near the visible part of `scroller`
// (the list's own scrolling element, or an ancestor that scrolls it with other content).
export function useVirtualRange(
  scroller: RefObject<HTMLElement | null>,
  list: RefObject<HTMLElement | null>,
  count: number,
  rowHeight: number,
): VirtualRange {
  const [range, setRange] = useState<VirtualRange>(() => visibleRange(0, initialViewportHeight, 0, rowHeight, count));
  // Where the list lay in the view when last measured. A render reuses it, as reading it back
  // right after the render's changes would force a layout of the whole page each time.
  const geometry = useRef<{ scrollTop: number; height: number; offset: number } | null>(null);

  const showRange = useCallback(() => {
    const at = geometry.current;
    if (!at) return;
    const next = visibleRange(at.scrollTop, at.height, at.offset, rowHeight, count);
    setRange((current) => (current.start === next.start && current.end === next.end ? current : next));
  }, [count, rowHeight]);

  const measure = useCallback(() => {
    const scrollElement = scroller.current;
    const listElement = list.current;
    if (!scrollElement || !listElement) return;
    const offset =
      scrollElement === listElement
        ? 0
        : listElement.getBoundingClientRect().top - scrollElement.getBoundingClientRect().top + scrollElement.scrollTop;
    geometry.current = { scrollTop: scrollElement.scrollTop, height: scrollElement.clientHeight || initialViewportHeight, offset };
    showRange();
  }, [scroller, list, showRange]);

  useLayoutEffect(() => (geometry.current ? showRange() : measure()));

  // A scroll, and content above or around the list (another root collapsing, a panel growing)
  // that moves it or resizes the view without rendering the list, measure again: the scroller
  // and every element in it are watched for a change of size.
  useLayoutEffect(() => {
    const scrollElement = scroller.current;
    if (!scrollElement) return;
    scrollElement.addEventListener("scroll", measure, { passive: true });
    const resize = new ResizeObserver(measure);
    const observeContent = () => {
      resize.observe(scrollElement);
      for (const child of scrollElement.children) resize.observe(child);
    };
    observeContent();
    const added = new MutationObserver(observeContent);
    added.observe(scrollElement, { childList: true });
    return () => {
      scrollElement.removeEventListener("scroll", measure);
      resize.disconnect();
      added.disconnect();
    };
  }, [scroller, measure]);

  return range;
}
