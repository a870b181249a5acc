// Keys typed between asking for a new note and its editor taking the focus would land on the
// button or the old note. A hidden field holds them until the new note's editor takes them in.
import { commandClient } from "../../data/commandClient";
import { focusedKeyHolder } from "../../editor/focusedKeyHolder";
import { registerHeldKeysHandOver } from "../../data/editHandOver";
import { openDocumentStore } from "../../data/openDocumentStore";
import { showToast } from "../shell/toast";

interface NewNote {
  id: string;
  path: string;
}

let heldKeys: HTMLTextAreaElement | null = null;
// Known once the request to show the new note has settled; until then it may still be coming.
let heldFor: NewNote | null = null;

// The keys were typed for the new note: when another file was opened before it showed, they are
// written into its file rather than dropped.
async function writeIntoNote(note: NewNote, keys: string): Promise<void> {
  const documents = openDocumentStore.getState();
  const text = (documents.contents[note.id] ?? "") + keys;
  // No longer blank: the clean-up of an untouched new note must leave it.
  if (documents.pendingEmptyFile?.id === note.id) documents.clearPendingEmptyFile();
  const written = await commandClient.writeTextFile(note.path, text).catch(() => null);
  if (written?.ok) openDocumentStore.getState().hydrateContentAsSaved(note.id, note.path, text);
  else showToast(`新文档未能保存，刚输入的文字是：${keys}`);
}

// The new note is left (or read) before its editor took the held keys: they become its text, so
// it is saved with them rather than cleaned up as blank.
function handHeldKeysToNewNote(): void {
  if (!heldKeys?.value) return;
  const documents = openDocumentStore.getState();
  const pending = documents.pendingEmptyFile;
  if (pending && documents.activeFileId === pending.id) {
    documents.updateContent(pending.id, (documents.contents[pending.id] ?? "") + takeHeldKeys());
  } else if (heldFor && documents.activeFileId !== heldFor.id) {
    const note = heldFor;
    void writeIntoNote(note, takeHeldKeys());
  }
}

export function holdKeysForNewNote(): void {
  // Keys still held for an earlier new note go to it first.
  handHeldKeysToNewNote();
  heldKeys?.remove();
  heldKeys = focusedKeyHolder();
  heldFor = null;
  registerHeldKeysHandOver(handHeldKeysToNewNote);
}

// The request to show the new note has settled: from now on the held keys belong to it whatever
// is shown, and go into its file at once when another file is shown instead.
export function holdKeysFor(note: NewNote): void {
  if (!heldKeys) return;
  heldFor = note;
  if (openDocumentStore.getState().activeFileId !== note.id) handHeldKeysToNewNote();
}

// The keys held so far; holding ends.
export function takeHeldKeys(): string {
  const text = heldKeys?.value ?? "";
  heldKeys?.remove();
  heldKeys = null;
  heldFor = null;
  registerHeldKeysHandOver(null);
  return text;
}
