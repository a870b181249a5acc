import { type RefObject, useEffect, useState } from "react";

// A one-row strip that scrolls sideways: a vertical wheel moves it sideways too (most mice have
// no other wheel), and its data-cut names the ends ("start", "end") where buttons lie out of
// view. Answers whether the strip is wider than its room.
export function useSidewaysStrip(stripRef: RefObject<HTMLElement | null>): boolean {
  const [overflowing, setOverflowing] = useState(false);
  useEffect(() => {
    const strip = stripRef.current;
    if (!strip) return;
    const measure = () => {
      const hiddenAfter = strip.scrollWidth - strip.clientWidth - strip.scrollLeft;
      strip.dataset.cut = [strip.scrollLeft > 1 ? "start" : "", hiddenAfter > 1 ? "end" : ""].join(" ").trim();
      setOverflowing(strip.scrollWidth > strip.clientWidth + 1);
    };
    const onWheel = (event: WheelEvent) => {
      if (Math.abs(event.deltaY) <= Math.abs(event.deltaX) || strip.scrollWidth <= strip.clientWidth) return;
      const lineHeight = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 16 : 1;
      strip.scrollLeft += event.deltaY * lineHeight;
      event.preventDefault();
    };
    strip.addEventListener("wheel", onWheel, { passive: false });
    strip.addEventListener("scroll", measure);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(strip);
    measure();
    return () => {
      strip.removeEventListener("wheel", onWheel);
      strip.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [stripRef]);
  return overflowing;
}
