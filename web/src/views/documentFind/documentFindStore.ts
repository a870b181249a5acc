// The in-document find of the editor pane: the bar, its query, the matches and the current one.
import { createStore } from "zustand/vanilla";
import { registerReset } from "../../data/storeReset";
import { findPaper, findRangesInPaper } from "./findRangesInPaper";
import { clearFindHighlights, paintFindHighlights, scrollMatchIntoPlace } from "./findHighlights";
import type { SearchOpenRequest } from "./searchOpenRequest";

export interface DocumentFindState {
  open: boolean;
  query: string;
  index: number;
  count: number;
  // A workspace hit waiting for its file to be shown.
  pendingRequest: SearchOpenRequest | null;
  // Bumped when the bar asks for its input to be focused.
  focusRequests: number;

  find: (index?: number, scroll?: boolean) => void;
  openBar: () => void;
  closeBar: () => void;
  setQuery: (query: string) => void;
  receiveSearchOpen: (request: SearchOpenRequest) => void;
  applyPendingRequest: (openFileId: string) => void;
  reset: () => void;
}

const initialFields = { open: false, query: "", index: 0, count: 0, pendingRequest: null, focusRequests: 0 };

export const documentFindStore = createStore<DocumentFindState>((set, get) => ({
  ...initialFields,

  find(index = get().index, scroll = true) {
    const ranges = findRangesInPaper(get().query);
    const count = ranges.length;
    const current = count === 0 ? 0 : ((index % count) + count) % count;
    set({ count, index: current });
    paintFindHighlights(ranges, current);
    const area = findPaper()?.closest<HTMLElement>(".editor-document");
    if (scroll && area && count > 0) scrollMatchIntoPlace(area, ranges[current]);
  },

  openBar() {
    set((state) => ({ open: true, focusRequests: state.focusRequests + 1 }));
  },

  closeBar() {
    set({ open: false });
    clearFindHighlights();
  },

  setQuery(query) {
    set({ query });
    get().find(0, true);
  },

  receiveSearchOpen(request) {
    set({ pendingRequest: request, query: request.query, open: false, index: 0 });
  },

  // The first occurrence in the rendered document is taken; the hit's line and byte are not used.
  applyPendingRequest(openFileId) {
    if (get().pendingRequest?.fileId !== openFileId) return;
    set({ pendingRequest: null });
    get().find(0, true);
  },

  reset() {
    clearFindHighlights();
    set({ open: false, query: "", index: 0, count: 0 });
  },
}));

registerReset(() => {
  clearFindHighlights();
  documentFindStore.setState(initialFields);
});
