// Keys typed between asking for a new note and its editor taking the focus would land on the
// button or the old note. A hidden field holds them until the new note's editor takes them in.
import { registerHeldKeysHandOver } from "../../data/editHandOver";
import { openDocumentStore } from "../../data/openDocumentStore";

let heldKeys: HTMLTextAreaElement | null = null;

// The new note is left (or read) before its editor took the held keys: they become its text, so
// it is saved with them rather than cleaned up as blank.
function handHeldKeysToNewNote(): void {
  const documents = openDocumentStore.getState();
  const pending = documents.pendingEmptyFile;
  if (!heldKeys?.value || !pending || documents.activeFileId !== pending.id) return;
  documents.updateContent(pending.id, (documents.contents[pending.id] ?? "") + takeHeldKeys());
}

export function holdKeysForNewNote(): void {
  heldKeys?.remove();
  heldKeys = document.createElement("textarea");
  heldKeys.className = "type-ahead-field";
  heldKeys.setAttribute("aria-hidden", "true");
  heldKeys.tabIndex = -1;
  document.body.append(heldKeys);
  heldKeys.focus({ preventScroll: true });
  registerHeldKeysHandOver(handHeldKeysToNewNote);
}

// The keys held so far; holding ends.
export function takeHeldKeys(): string {
  const text = heldKeys?.value ?? "";
  heldKeys?.remove();
  heldKeys = null;
  registerHeldKeysHandOver(null);
  return text;
}
