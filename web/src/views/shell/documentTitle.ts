import { useEffect } from "react";
import { type FileEntry, noteTitle } from "../../data/fileKinds";

export const productTitle = "Quillora";

// The tab, and through the host the window, names the open note.
export function useDocumentTitle(file: FileEntry | null): void {
  const title = file ? `${noteTitle(file.name)} — ${productTitle}` : productTitle;
  useEffect(() => {
    document.title = title;
  }, [title]);
}
