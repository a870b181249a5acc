// Whole texts of the ten files used last, each read once however many ask for it.
import { createStore } from "zustand/vanilla";
import { commandClient } from "./commandClient";
import { errorMessage, keepMostRecent, utf8ByteLength, withoutKey } from "./storeHelpers";
import { registerReset } from "./storeReset";

export const fullContentLimit = 10;

// A file as these actions need it; a save passes no id.
export interface ContentFile {
  id?: string;
  path: string;
  updatedAt?: string | null;
  size?: number | null;
}

export interface FullContentEntry {
  path: string;
  updatedAt: string | null;
  sizeBytes: number;
  content: string;
  scrollTop: number;
  lastAccessedAt: number;
  error?: string;
}

export interface FullContentState {
  entries: Readonly<Record<string, FullContentEntry>>;
  getEntry: (file: ContentFile) => FullContentEntry | undefined;
  ensureFullFileLoaded: (file: ContentFile) => Promise<string>;
  upsertContent: (file: ContentFile, text: string) => void;
  updateScrollTop: (file: ContentFile, pixels: number) => void;
  invalidatePath: (path: string) => void;
  clear: () => void;
}

// The read under way for each path, and the version it was asked for.
let loadsUnderway = new Map<string, { load: Promise<string>; updatedAt: string | null }>();

// Both times known and different: the text belongs to another version of the file.
export const contradicts = (a: string | null | undefined, b: string | null | undefined) => a != null && b != null && a !== b;

export const fullContentStore = createStore<FullContentState>()((set, get) => ({
  entries: {},

  getEntry(file) {
    const entry = get().entries[file.path];
    // A text of unknown version may be older than the version asked for: taken as that version,
    // a later save would write over another program's change without keeping it.
    const unvouched = entry?.updatedAt == null && file.updatedAt != null;
    if (!entry || entry.error !== undefined || unvouched || contradicts(entry.updatedAt, file.updatedAt)) return undefined;
    const hit = { ...entry, lastAccessedAt: Date.now() };
    set((state) => ({ entries: { ...state.entries, [file.path]: hit } }));
    return hit;
  },

  ensureFullFileLoaded(file) {
    const hit = get().getEntry(file);
    if (hit) return Promise.resolve(hit.content);
    // A read asked for another version may answer with an older text than this caller's version.
    const underway = loadsUnderway.get(file.path);
    if (underway && (file.updatedAt == null || underway.updatedAt === file.updatedAt)) return underway.load;
    const load = commandClient.readTextFile(file.path, file.id).then(
      (text) => {
        // Invalidated meanwhile: the caller gets its text, the cache does not keep it.
        if (loadsUnderway.get(file.path)?.load === load) get().upsertContent(file, text);
        return text;
      },
      (failure) => {
        if (loadsUnderway.get(file.path)?.load === load) {
          const failed: FullContentEntry = {
            path: file.path,
            updatedAt: file.updatedAt ?? null,
            sizeBytes: file.size ?? 0,
            content: "",
            scrollTop: 0,
            lastAccessedAt: Date.now(),
            error: errorMessage(failure),
          };
          set((state) => ({ entries: { ...state.entries, [file.path]: failed } }));
        }
        throw failure;
      },
    );
    loadsUnderway.set(file.path, { load, updatedAt: file.updatedAt ?? null });
    const forget = () => {
      if (loadsUnderway.get(file.path)?.load === load) loadsUnderway.delete(file.path);
    };
    load.then(forget, forget);
    return load;
  },

  upsertContent(file, text) {
    set((state) => {
      const entry: FullContentEntry = {
        path: file.path,
        updatedAt: file.updatedAt ?? null,
        sizeBytes: file.size ?? utf8ByteLength(text),
        content: text,
        scrollTop: state.entries[file.path]?.scrollTop ?? 0,
        lastAccessedAt: Date.now(),
      };
      return { entries: keepMostRecent({ ...withoutKey(state.entries, file.path), [file.path]: entry }, fullContentLimit) };
    });
  },

  updateScrollTop(file, pixels) {
    const entry = get().entries[file.path];
    if (entry) set((state) => ({ entries: { ...state.entries, [file.path]: { ...entry, scrollTop: pixels, lastAccessedAt: Date.now() } } }));
  },

  invalidatePath(path) {
    loadsUnderway.delete(path);
    set((state) => ({ entries: withoutKey(state.entries, path) }));
  },

  clear() {
    loadsUnderway = new Map();
    set({ entries: {} });
  },
}));

registerReset(() => fullContentStore.getState().clear());
