// Which editing surface the toolbar drives: the template field while it is targeted, else the document.
import { createStore } from "zustand/vanilla";
import type { EditorCommandApi } from "./editorCommands";

interface ToolbarTargetState {
  documentApi: EditorCommandApi | null;
  templateApi: EditorCommandApi | null;
  setDocumentApi: (api: EditorCommandApi | null) => void;
  setTemplateApi: (api: EditorCommandApi | null) => void;
}

export const toolbarTargetStore = createStore<ToolbarTargetState>()((set) => ({
  documentApi: null,
  templateApi: null,
  setDocumentApi: (documentApi) => set({ documentApi }),
  setTemplateApi: (templateApi) => set({ templateApi }),
}));

export const currentToolbarApi = (state: ToolbarTargetState) => state.templateApi ?? state.documentApi;
