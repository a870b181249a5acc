// Coming back to where the user was when the window last closed: the saved scroll position of the
// file that was open, read from a window of the file around it.
import { chunkSizeBytes } from "../../data/commandClient";
import type { FileEntry } from "../../data/fileKinds";
import { lastWorkspaceStateStore } from "../../data/lastWorkspaceStateStore";
import type { OpenReadonlyOptions } from "../../data/readonlyReaderStore";

export interface ScrollRestorePlan {
  path: string;
  scrollTop: number;
  ratio: number;
  appliedToFullContent: boolean;
}

const restoreWindowBytes = 2 * chunkSizeBytes;
const startedPaths = new Set<string>();
let plan: ScrollRestorePlan | null = null;

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

// Reader options for showing the file: the restore window once for the saved file, else none.
export function restoreOptionsFor(file: Pick<FileEntry, "path" | "size">): OpenReadonlyOptions | undefined {
  const saved = lastWorkspaceStateStore.getState().lastWorkspaceState;
  if (!saved || saved.selectedFilePath !== file.path || startedPaths.has(file.path)) return undefined;
  startedPaths.add(file.path);
  const scrollTop = saved.rightEditorScrollTop ?? 0;
  if (!file.size) {
    plan = { path: file.path, scrollTop, ratio: 0, appliedToFullContent: false };
    return { scrollTop };
  }
  const max = Math.max(0, (saved.rightEditorScrollHeight ?? 0) - (saved.rightEditorClientHeight ?? 0));
  const ratio = max > 0 ? clamp01(scrollTop / max) : 0;
  const startByte = Math.max(0, Math.floor(file.size * ratio) - chunkSizeBytes);
  plan = { path: file.path, scrollTop, ratio, appliedToFullContent: false };
  return { force: true, startByte, maxBytes: restoreWindowBytes, scrollTop: startByte > 0 ? 0 : scrollTop };
}

export const pendingRestorePlan = (path: string): ScrollRestorePlan | null =>
  plan && plan.path === path && !plan.appliedToFullContent ? plan : null;

export function markRestoreApplied(path: string): void {
  if (plan?.path === path) plan = { ...plan, appliedToFullContent: true };
}

// Scroll positions are set on two frames: the second catches layout that settled after the first.
export function scrollOnTwoFrames(area: HTMLElement, target: () => number, then?: () => void): void {
  const apply = () => {
    area.scrollTop = Math.min(target(), area.scrollHeight - area.clientHeight);
  };
  requestAnimationFrame(() => {
    apply();
    requestAnimationFrame(() => {
      apply();
      then?.();
    });
  });
}
