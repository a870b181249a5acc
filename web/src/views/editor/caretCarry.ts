// Keys typed while the open note's editor cannot take them yet are held for it: between a click
// that enters editing and the caret's arrival, and while another program's version replaces the
// editor under the user's caret. The next editor of that note puts them in at the caret.
import { openDocumentStore } from "../../data/openDocumentStore";
import { focusedKeyHolder } from "../../editor/focusedKeyHolder";

// `position`: where the caret was in an editor that was replaced; null when a click decides.
let carried: { fileId: string; position: number | null; keys: HTMLTextAreaElement } | null = null;

function hold(fileId: string, position: number | null): void {
  const earlier = carried?.fileId === fileId ? carried.keys.value : "";
  carried?.keys.remove();
  carried = { fileId, position, keys: focusedKeyHolder() };
  carried.keys.value = earlier;
}

export const holdKeysUntilCaret = (fileId: string) => hold(fileId, null);
export const carryCaret = (fileId: string, position: number) => hold(fileId, position);

// The typed words as a paragraph of their own after the text.
const withParagraphAfter = (text: string, typed: string) => `${text.trimEnd()}${text.trim() ? "\n\n" : ""}${typed}\n`;

// Keys held for a note whose editor is not coming (another file is shown, the page goes away)
// go in at the end of its text: there is no caret left to put them at. Answers the note's id.
export function putHeldKeysIntoText(): string | null {
  const held = carried;
  if (!held?.keys.value.trim()) return null;
  const documents = openDocumentStore.getState();
  const text = documents.contents[held.fileId];
  if (text === undefined) return null;
  documents.updateContent(held.fileId, withParagraphAfter(text, held.keys.value));
  held.keys.value = "";
  return held.fileId;
}

// Another file is shown: what was held for the old one is saved into it.
export function dropHeldKeysUnlessFor(fileId: string | null): void {
  if (!carried || carried.fileId === fileId) return;
  const keptIn = putHeldKeysIntoText();
  const path = keptIn === null ? undefined : openDocumentStore.getState().loadedPaths[keptIn];
  if (keptIn !== null && path !== undefined) void openDocumentStore.getState().saveFileContent(keptIn, path);
  carried.keys.remove();
  carried = null;
}

// What is held for this note, if anything; `takeTyped` hands the keys over and ends holding.
export function carriedCaretFor(fileId: string): { position: number | null; takeTyped: () => string } | null {
  const mine = carried?.fileId === fileId ? carried : null;
  if (!mine) return null;
  return {
    position: mine.position,
    takeTyped() {
      mine.keys.remove();
      if (carried === mine) carried = null;
      return mine.keys.value;
    },
  };
}
