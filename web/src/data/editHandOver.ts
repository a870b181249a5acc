// Before a save that cannot wait (the window closing, the page going away), the mounted editor
// reports an edit its library has not announced yet.
let flushPendingEdit: (() => void) | null = null;

export function registerPendingEditFlush(flush: (() => void) | null): void {
  flushPendingEdit = flush;
}

export function flushPendingEditIntoStore(): void {
  flushPendingEdit?.();
}
