// Another program's version of the open note replaces its editor while the user types in it: the
// caret's place is kept and the keys typed until the new editor is ready are held, so the user
// goes on typing where they were and no key is lost.
import { focusedKeyHolder } from "../../editor/focusedKeyHolder";

let carried: { fileId: string; position: number; keys: HTMLTextAreaElement } | null = null;

export function carryCaret(fileId: string, position: number): void {
  carried?.keys.remove();
  carried = { fileId, position, keys: focusedKeyHolder() };
}

// The caret carried for this note, if any; `takeTyped` hands over the held keys and ends holding.
export function carriedCaretFor(fileId: string): { position: number; takeTyped: () => string } | null {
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
