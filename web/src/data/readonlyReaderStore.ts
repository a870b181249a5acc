// Read-only views of files, read in 64 KiB chunks as the user scrolls; one view per file version.
import { createStore } from "zustand/vanilla";
import { chunkSizeBytes, commandClient } from "./commandClient";
import type { FileEntry } from "./fileKinds";
import type { FileChunkResult } from "./records";
import { errorMessage, keepMostRecent, versionKey, withoutKey } from "./storeHelpers";
import { registerReset } from "./storeReset";

export const readonlyViewLimit = 10;
export const maxChunkReadsPerEnsure = 12;

export type ReaderFile = Pick<FileEntry, "id" | "path" | "updatedAt" | "size" | "createdAt">;

export interface ReadonlyEntry {
  path: string;
  updatedAt: string | null;
  sizeBytes: number;
  createdAt: string | null;
  mode: "readonly-loading" | "readonly" | "error";
  readonlyChunks: readonly FileChunkResult[];
  readonlyLoadedBytes: number;
  readonlyEof: boolean;
  scrollTop: number;
  lastOpenedAt: number;
  lastAccessedAt: number;
  error?: string;
}

export interface OpenReadonlyOptions {
  force?: boolean;
  startByte?: number;
  maxBytes?: number;
  scrollTop?: number;
}

export interface ReadonlyReaderState {
  entries: Readonly<Record<string, ReadonlyEntry>>;
  openReadonlyFile: (file: ReaderFile, options?: OpenReadonlyOptions) => Promise<void>;
  loadNextReadonlyChunk: (file: ReaderFile) => Promise<void>;
  ensureReadonlyBytes: (file: ReaderFile, byteCount: number) => Promise<void>;
  updateScrollTop: (file: ReaderFile, pixels: number) => void;
  invalidatePath: (path: string) => void;
}

export const getCacheKey = (file: Pick<ReaderFile, "path" | "updatedAt">) => versionKey(file);

let chunkReadsUnderway = new Set<string>();
// Each open of a key gets its own number, so a read that outlived its view (invalidated,
// evicted or opened again) finds a different number and is dropped.
let openNumbers = new Map<string, number>();
let nextOpenNumber = 1;

export const readonlyReaderStore = createStore<ReadonlyReaderState>()((set, get) => {
  const updateIfCurrent = (key: string, openNumber: number, change: (entry: ReadonlyEntry) => ReadonlyEntry, evict: boolean) => {
    const entry = get().entries[key];
    if (!entry || openNumbers.get(key) !== openNumber) return;
    set((state) => {
      const entries = { ...state.entries, [key]: change(entry) };
      return { entries: evict ? keepMostRecent(entries, readonlyViewLimit) : entries };
    });
  };

  const store = (key: string, entry: ReadonlyEntry) =>
    set((state) => ({ entries: keepMostRecent({ ...withoutKey(state.entries, key), [key]: entry }, readonlyViewLimit) }));

  return {
    entries: {},

    async openReadonlyFile(file, options = {}) {
      const key = getCacheKey(file);
      const existing = get().entries[key];
      if (!options.force && existing && existing.mode !== "error") {
        set((state) => ({ entries: { ...state.entries, [key]: { ...existing, lastAccessedAt: Date.now() } } }));
        return;
      }
      const openNumber = nextOpenNumber++;
      openNumbers.set(key, openNumber);
      const now = Date.now();
      store(key, {
        path: file.path,
        updatedAt: file.updatedAt ?? null,
        sizeBytes: file.size ?? 0,
        createdAt: file.createdAt ?? null,
        mode: "readonly-loading",
        readonlyChunks: [],
        readonlyLoadedBytes: options.startByte ?? 0,
        readonlyEof: false,
        scrollTop: options.scrollTop ?? 0,
        lastOpenedAt: now,
        lastAccessedAt: now,
      });
      try {
        const chunk = await commandClient.readFileChunk(file.path, options.startByte ?? 0, options.maxBytes ?? chunkSizeBytes, file.id);
        updateIfCurrent(
          key,
          openNumber,
          (entry) => ({
            ...entry,
            mode: "readonly",
            sizeBytes: chunk.sizeBytes,
            createdAt: chunk.createdAt ?? entry.createdAt,
            readonlyChunks: [chunk],
            readonlyLoadedBytes: chunk.endByte,
            readonlyEof: chunk.eof,
            lastAccessedAt: Date.now(),
          }),
          true,
        );
      } catch (failure) {
        updateIfCurrent(key, openNumber, (entry) => ({ ...entry, mode: "error", error: errorMessage(failure) }), false);
      }
    },

    async loadNextReadonlyChunk(file) {
      const key = getCacheKey(file);
      const entry = get().entries[key];
      if (!entry || entry.mode !== "readonly" || entry.readonlyEof || chunkReadsUnderway.has(key)) return;
      const openNumber = openNumbers.get(key)!;
      chunkReadsUnderway.add(key);
      try {
        const chunk = await commandClient.readFileChunk(file.path, entry.readonlyLoadedBytes, chunkSizeBytes, file.id);
        updateIfCurrent(
          key,
          openNumber,
          (current) => ({
            ...current,
            readonlyChunks: [...current.readonlyChunks, chunk],
            readonlyLoadedBytes: chunk.endByte,
            readonlyEof: chunk.eof,
            sizeBytes: chunk.sizeBytes,
            lastAccessedAt: Date.now(),
          }),
          true,
        );
      } finally {
        chunkReadsUnderway.delete(key);
      }
    },

    async ensureReadonlyBytes(file, byteCount) {
      const key = getCacheKey(file);
      for (let reads = 0; reads < maxChunkReadsPerEnsure; reads += 1) {
        const entry = get().entries[key];
        if (!entry || entry.mode !== "readonly" || entry.readonlyEof || entry.readonlyLoadedBytes >= byteCount) return;
        await get().loadNextReadonlyChunk(file);
      }
    },

    updateScrollTop(file, pixels) {
      const key = getCacheKey(file);
      const entry = get().entries[key];
      if (entry) set((state) => ({ entries: { ...state.entries, [key]: { ...entry, scrollTop: pixels, lastAccessedAt: Date.now() } } }));
    },

    invalidatePath(path) {
      const entries = get().entries;
      const dropped = Object.keys(entries).filter((key) => entries[key].path === path);
      if (dropped.length === 0) return;
      for (const key of dropped) openNumbers.delete(key);
      set({ entries: Object.fromEntries(Object.entries(entries).filter(([key]) => !dropped.includes(key))) });
    },
  };
});

registerReset(() => {
  chunkReadsUnderway = new Set();
  openNumbers = new Map();
  readonlyReaderStore.setState({ entries: {} });
});
