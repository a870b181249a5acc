// The editor pane's own state: which file is in editing mode, which Markdown editor has painted,
// and the click that asked for editing until the editor has used it.
import { createStore } from "zustand/vanilla";
import type { EnterEditRequest } from "../../editor/editorCommands";

interface EditorPaneState {
  editingFileId: string | null;
  visuallyReadyFileId: string | null;
  enterEditRequest: EnterEditRequest | null;
  setEditingFileId: (id: string | null) => void;
  setVisuallyReadyFileId: (id: string | null) => void;
  setEnterEditRequest: (request: EnterEditRequest | null) => void;
}

export const editorPaneStore = createStore<EditorPaneState>()((set) => ({
  editingFileId: null,
  visuallyReadyFileId: null,
  enterEditRequest: null,
  setEditingFileId: (editingFileId) => set({ editingFileId }),
  setVisuallyReadyFileId: (visuallyReadyFileId) => set({ visuallyReadyFileId }),
  setEnterEditRequest: (enterEditRequest) => set({ enterEditRequest }),
}));
