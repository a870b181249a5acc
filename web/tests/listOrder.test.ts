// Ordered list items keep their numbers current after an edit, in a run of blocks far into a long
// note as at its start, and the numbers go into the file as shown.
import { afterEach, describe, expect, it } from "vitest";
import { type OpenedNote, openNote } from "./support/sourceEditing";

let note: OpenedNote | null = null;

afterEach(async () => {
  await note?.close();
  note = null;
  document.body.innerHTML = "";
});

const paragraphs = (from: number, count: number) => Array.from({ length: count }, (_, index) => `段${from + index}`).join("\n\n");
const pressEnter = () => document.querySelector(".ProseMirror")!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", keyCode: 13, bubbles: true, cancelable: true }));
const markers = (list: Element) => Array.from(list.querySelectorAll(":scope > .list-item-view > .list-item-marker"), (marker) => marker.textContent);

describe("ordered list numbers", { timeout: 60_000 }, () => {
  it.each([
    ["at the start of the note", 0],
    ["in a later run of blocks", 150],
  ])("follow an item added %s; untouched lists elsewhere keep theirs", async (_name, before) => {
    const list = "1. 甲\n2. 乙\n3. 丙";
    const text = `${before ? `${paragraphs(1, before)}\n\n` : ""}${list}\n\n${paragraphs(before + 1, 150)}\n\n5. 戊\n6. 己\n`;
    note = await openNote(text);
    note.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: "甲", textBefore: "甲" });
    pressEnter();
    note.editor.api().insertText("新");
    const [edited, untouched] = document.querySelectorAll(".ProseMirror ol");
    expect(markers(edited)).toEqual(["1.", "2.", "3.", "4."]);
    expect(markers(untouched)).toEqual(["5.", "6."]);
    expect(note.saved()).toBe(text.replace(list, "1. 甲\n2. 新\n3. 乙\n4. 丙"));
  });
});
