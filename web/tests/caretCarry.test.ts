import { afterEach, describe, expect, it } from "vitest";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { resetDataStores } from "../src/data/storeReset";
import { carryCaret, carriedCaretFor, dropHeldKeysUnlessFor, holdKeysUntilCaret, putHeldKeysIntoText } from "../src/views/editor/caretCarry";
import { flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

const store = () => openDocumentStore.getState();
const typeIntoHolder = (keys: string) => ((document.activeElement as HTMLTextAreaElement).value = keys);

afterEach(() => {
  carriedCaretFor("/w/a.md")?.takeTyped();
  removeFakeHost();
  resetDataStores();
});

// Keys held for a note whose next editor never comes go at the end of its text, never nowhere.
describe("keys held while the note's editor is replaced", () => {
  it.each([
    ["another file is shown", () => dropHeldKeysUnlessFor("/w/b.md"), "# A\n\ntext\n\nheld words\n"],
    ["the page goes away", () => putHeldKeysIntoText(), "# A\n\ntext\n\nheld words\n"],
    ["the note's next editor takes them", () => carriedCaretFor("/w/a.md")?.takeTyped(), "# A\n\ntext\n"],
  ])("should end in the note when %s", async (_case, then, expected) => {
    const disk: Record<string, string> = {};
    installFakeHost(async (command, args) => {
      if (command !== "write_text_file") return null;
      disk[String(args.path)] = String(args.content);
      return { ok: true, savedAt: "2026-06-23T08:00:00+00:00", updatedAt: null, backupPath: null, recreated: false };
    });
    resetDataStores();
    store().hydrateContentAsSaved("/w/a.md", "/w/a.md", "# A\n\ntext\n");
    store().openFile("/w/a.md");
    carryCaret("/w/a.md", 5);
    typeIntoHolder("held words");
    then();
    await flushPromises();
    expect(store().contents["/w/a.md"]).toBe(expected);
  });

  it("should keep nothing for keys that were only blanks or never typed", () => {
    store().hydrateContentAsSaved("/w/a.md", "/w/a.md", "# A\n");
    holdKeysUntilCaret("/w/a.md");
    typeIntoHolder("  ");
    expect(putHeldKeysIntoText()).toBeNull();
    expect(store().contents["/w/a.md"]).toBe("# A\n");
  });
});
