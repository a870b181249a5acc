import { useStore } from "zustand";
import { themeStore } from "../../data/themeStore";
import { EditorEmptyState } from "./EditorEmptyState";
import { EditorHeader } from "./EditorHeader";

// The right pane: its header and, until a document view is shown here, the empty state.
export function EditorPane() {
  const theme = useStore(themeStore, (state) => state.theme);
  return (
    <section className={`editor-pane ${theme}`}>
      <EditorHeader />
      <div className="editor-document">
        <EditorEmptyState />
      </div>
    </section>
  );
}
