import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { resetDataStores } from "../src/data/storeReset";
import { takeUnreportedEdits } from "../src/data/editHandOver";
import { holdKeysFor, holdKeysForNewNote, takeHeldKeys, takeHeldKeysFor } from "../src/views/editor/typeAhead";
import { installFakeHost, removeFakeHost } from "./support/fakeHost";

const store = () => openDocumentStore.getState();
const pending = { id: "/w/new.md", path: "/w/new.md", rootFolderId: "/w" };
const entries = [
  { id: pending.id, path: pending.path, editable: true },
  { id: "/w/beta.md", path: "/w/beta.md", editable: true },
];

beforeEach(() => resetDataStores());
afterEach(() => {
  takeHeldKeys();
  removeFakeHost();
  resetDataStores();
});

const typeAhead = (keys: string) => ((document.querySelector(".type-ahead-field") as HTMLTextAreaElement).value = keys);

function fakeDisk(): Record<string, string> {
  const disk: Record<string, string> = { [pending.path]: "" };
  installFakeHost(async (command, args) => {
    if (command === "write_text_file") disk[String(args.path)] = String(args.content);
    if (command === "delete_empty_file_if_exists") return delete disk[String(args.path)];
    return command === "write_text_file" ? { ok: true, savedAt: "2026-06-23T08:00:00+00:00", updatedAt: null } : null;
  });
  return disk;
}

describe("keys held for a new note", () => {
  it("should be saved into the note when it is left before its editor took them", async () => {
    const disk = fakeDisk();
    holdKeysForNewNote();
    store().markPendingEmptyFile(pending);
    store().openFile(pending.id);
    typeAhead("n2q");
    expect(await store().requestOpenFile("/w/beta.md", entries)).toBe(true);
    await store().runAfterPendingCleanup(async () => undefined);
    expect(disk[pending.path]).toBe("n2q");
    expect(store().activeFileId).toBe("/w/beta.md");
  });

  it("should stay held while the old note is still the open one", () => {
    installFakeHost();
    store().openFile("/w/beta.md");
    holdKeysForNewNote();
    store().markPendingEmptyFile(pending);
    typeAhead("n");
    store().openFile(pending.id);
    expect(store().contents[pending.id]).toBe("");
    expect(takeHeldKeys()).toBe("n");
  });

  // Something reads the shown note's text before its editor is there (a rescan, a save).
  it("should join the shown note's text when it is read, the field keeping the focus for the keys still coming", () => {
    installFakeHost();
    holdKeysForNewNote();
    store().markPendingEmptyFile(pending);
    store().openFile(pending.id);
    typeAhead("n5");
    takeUnreportedEdits();
    expect(store()).toMatchObject({ contents: { [pending.id]: "n5" }, pendingEmptyFile: null, saveStatus: "dirty" });
    // An editor already built from the blank text is built anew.
    expect(store().diskRevisions[pending.id]).toBe(1);
    expect(document.activeElement?.className).toBe("type-ahead-field");
    typeAhead("q");
    expect(takeHeldKeysFor("/w/beta.md")).toBeNull();
    expect(takeHeldKeysFor(pending.id)).toBe("q");
    expect(document.querySelector(".type-ahead-field")).toBeNull();
  });

  // Another card was clicked while the note was being made: it never showed, but the keys were
  // typed for it.
  it("should be written into the new note when another file was shown instead", async () => {
    const disk = fakeDisk();
    store().openFile("/w/beta.md");
    holdKeysForNewNote();
    store().markPendingEmptyFile(pending);
    typeAhead("n11q");
    holdKeysFor(pending);
    await vi.waitFor(() => expect(disk[pending.path]).toBe("n11q"));
    expect(store().pendingEmptyFile).toBeNull();
    expect(store().activeFileId).toBe("/w/beta.md");
  });
});
