// Keys typed while the open note's editor cannot take them yet are held for it: between a click
// that enters editing and the caret's arrival, and while another program's version replaces the
// editor under the user's caret. The next editor of that note puts them in at the caret.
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

// Another file is shown: what was held for the old one has no editor to go to.
export function dropHeldKeysUnlessFor(fileId: string | null): void {
  if (!carried || carried.fileId === fileId) return;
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
