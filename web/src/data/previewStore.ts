// File-card previews: read lazily, at most three at a time, in request order, kept per file version.
import { createStore } from "zustand/vanilla";
import { commandClient, previewReadLimits } from "./commandClient";
import type { FileEntry } from "./fileKinds";
import type { FilePreviewPayload } from "./records";
import { errorMessage, versionKey } from "./storeHelpers";
import { registerReset } from "./storeReset";

export type PreviewFile = Pick<FileEntry, "id" | "path" | "updatedAt">;

export interface PreviewEntry {
  path: string;
  updatedAt: string | null;
  status: "loading" | "loaded" | "error";
  preview?: FilePreviewPayload;
  error?: string;
}

export interface PreviewState {
  previews: Readonly<Record<string, PreviewEntry>>;
  loadPreview: (file: PreviewFile) => void;
  ensurePreviews: (files: readonly PreviewFile[], start: number, count: number) => void;
  ensurePreviewsForDuration: (files: readonly PreviewFile[], durationMs: number) => void;
  removePreview: (path: string) => void;
}

export const previewLoading = { concurrentReads: 3, eagerWindowMs: 500, batchPerTick: 3, tickIntervalMs: 50, ...previewReadLimits };

export const getPreviewKey = (file: PreviewFile) => versionKey(file);

// The scheduler drives no view, so it lives outside the observable state.
let queue: Array<{ file: PreviewFile; key: string }> = [];
let queuedKeys = new Set<string>();
let readsUnderway = 0;
// Reads started before a reset neither count nor store when they end.
let generation = 0;

export const previewStore = createStore<PreviewState>()((set, get) => {
  const store = (key: string, entry: PreviewEntry) => set((state) => ({ previews: { ...state.previews, [key]: entry } }));

  const pump = () => {
    while (readsUnderway < previewLoading.concurrentReads && queue.length > 0) {
      const [{ file, key }, ...rest] = queue;
      queue = rest;
      queuedKeys.delete(key);
      readsUnderway += 1;
      const readGeneration = generation;
      const base = { path: file.path, updatedAt: file.updatedAt ?? null };
      commandClient
        .readFilePreview(file.path, previewLoading.maxBytes, previewLoading.maxLines, file.id)
        .then(
          (preview) => readGeneration === generation && store(key, { ...base, status: "loaded", preview }),
          (failure) => readGeneration === generation && store(key, { ...base, status: "error", error: errorMessage(failure) }),
        )
        .finally(() => {
          if (readGeneration !== generation) return;
          readsUnderway -= 1;
          pump();
        });
    }
  };

  return {
    previews: {},

    loadPreview(file) {
      const key = getPreviewKey(file);
      const status = get().previews[key]?.status;
      if (status === "loaded" || status === "loading" || queuedKeys.has(key)) return;
      store(key, { path: file.path, updatedAt: file.updatedAt ?? null, status: "loading" });
      queue = [...queue, { file, key }];
      queuedKeys.add(key);
      pump();
    },

    ensurePreviews(files, start, count) {
      const from = Math.max(0, start);
      for (const file of files.slice(from, from + Math.max(0, count))) get().loadPreview(file);
    },

    // Ticks only decide the order of the queue; the read limit decides the pace.
    ensurePreviewsForDuration(files, durationMs) {
      const startedAt = Date.now();
      let index = 0;
      const tick = () => {
        if (Date.now() - startedAt > durationMs || index >= files.length) return;
        get().ensurePreviews(files, index, previewLoading.batchPerTick);
        index += previewLoading.batchPerTick;
        if (Date.now() - startedAt <= durationMs && index < files.length) setTimeout(tick, previewLoading.tickIntervalMs);
      };
      tick();
    },

    removePreview(path) {
      const kept = Object.entries(get().previews).filter(([, entry]) => entry.path !== path);
      if (kept.length < Object.keys(get().previews).length) set({ previews: Object.fromEntries(kept) });
    },
  };
});

registerReset(() => {
  queue = [];
  queuedKeys = new Set();
  readsUnderway = 0;
  generation += 1;
  previewStore.setState({ previews: {} });
});
