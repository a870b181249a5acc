import { useStore } from "zustand";
import { themeStore } from "../../data/themeStore";
import { useDocumentTitle } from "../shell/documentTitle";
import { DocumentFindBar } from "../documentFind/DocumentFindBar";
import { DocumentArea } from "./DocumentArea";
import { EditorHeader } from "./EditorHeader";
import { useOpenFileEntry } from "./openFile";
import { useQuitFlush } from "./quitFlush";
import { useWordsKeptToasts } from "./wordsKeptToasts";
import "../../editor/markdownEditor.css";

// The right pane: the header with the document tools and the open file in the view of its kind.
export function EditorPane() {
  const theme = useStore(themeStore, (state) => state.theme);
  const file = useOpenFileEntry();
  useQuitFlush();
  useDocumentTitle(file);
  useWordsKeptToasts();
  return (
    <section className={`editor-pane ${theme}`}>
      <EditorHeader file={file} />
      <DocumentArea file={file} />
      {file && <DocumentFindBar />}
    </section>
  );
}
