// Keys typed between asking for a new note and its editor taking the focus would land on the
// button or the old note. A hidden field holds them until the new note's editor takes them in.
import { commandClient } from "../../data/commandClient";
import { focusedKeyHolder } from "../../editor/focusedKeyHolder";
import { registerHeldKeysHandOver } from "../../data/editHandOver";
import { openDocumentStore } from "../../data/openDocumentStore";
import { showKeptWordsToast } from "../shell/toast";

interface NewNote {
  id: string;
  path: string;
}

let heldKeys: HTMLTextAreaElement | null = null;
// Known once the request to show the new note has settled; until then it may still be coming.
let heldFor: NewNote | null = null;
// The new note that keys have already gone into while it was shown without an editor to take them.
let keysShownIn: string | null = null;

// The note the held keys belong to, as far as known yet.
function noteOfHeldKeys(): string | null {
  return heldFor?.id ?? keysShownIn ?? openDocumentStore.getState().pendingEmptyFile?.id ?? null;
}

// The keys were typed for the new note: when another file was opened before it showed, they are
// written into its file rather than dropped.
async function writeIntoNote(note: NewNote, keys: string): Promise<void> {
  const documents = openDocumentStore.getState();
  const text = (documents.contents[note.id] ?? "") + keys;
  // No longer blank: the clean-up of an untouched new note must leave it.
  if (documents.pendingEmptyFile?.id === note.id) documents.clearPendingEmptyFile();
  const written = await commandClient.writeTextFile(note.path, text).catch(() => null);
  if (written?.ok) openDocumentStore.getState().hydrateContentAsSaved(note.id, note.path, text);
  else showKeptWordsToast(`新文档未能保存，刚输入的文字是：${keys}`);
}

// The new note's text is read (or left) before its editor took the held keys. While the note is
// shown they join its text and the field keeps the focus for the keys still coming, so none goes
// astray before the editor takes over; once another file is shown they go into the note's file.
function handHeldKeysToNewNote(): void {
  if (!heldKeys) return;
  const documents = openDocumentStore.getState();
  const note = noteOfHeldKeys();
  if (note !== null && documents.activeFileId === note) {
    if (!heldKeys.value) return;
    keysShownIn = note;
    documents.showHeldKeys(note, heldKeys.value);
    heldKeys.value = "";
  } else if (heldFor && documents.activeFileId !== heldFor.id) {
    const left = heldFor;
    const keys = takeHeldKeys();
    if (keys) void writeIntoNote(left, keys);
  }
}

export function holdKeysForNewNote(): void {
  // Keys still held for an earlier new note go to it first.
  handHeldKeysToNewNote();
  takeHeldKeys();
  heldKeys = focusedKeyHolder();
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
  keysShownIn = null;
  registerHeldKeysHandOver(null);
  return text;
}

// Keys are held for this new note: it is still being written, as while it is blank.
export const keysHeldFor = (noteId: string): boolean => heldKeys !== null && noteOfHeldKeys() === noteId;

// For the editor of `noteId`: the keys held for it (holding ends), or null when none are.
export function takeHeldKeysFor(noteId: string): string | null {
  return keysHeldFor(noteId) ? takeHeldKeys() : null;
}
