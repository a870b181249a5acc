// A long note's blocks sit in runs of wrapper elements; none of it shows in the file or in what the
// keys do at a run's edge.
import { afterEach, describe, expect, it } from "vitest";
import { type OpenedNote, openNote } from "./support/sourceEditing";

let note: OpenedNote | null = null;

afterEach(async () => {
  await note?.close();
  note = null;
  document.body.innerHTML = "";
});

// Paragraphs "段1" … "段200", a list and a heading in the middle, so that runs end inside each.
const paragraphs = Array.from({ length: 200 }, (_, index) => `段${index + 1}`);
const text = `${paragraphs.slice(0, 100).join("\n\n")}\n\n- 甲\n- 乙\n\n## 标题\n\n${paragraphs.slice(100).join("\n\n")}\n`;

// Where a run ends: the last block of a run and the first of the next, as the editor shows them.
function runEdge(opened: OpenedNote): [string, string] {
  const [firstRun, secondRun] = document.querySelectorAll(".ProseMirror > .editor-block-group");
  const lastOfFirstRun = firstRun.lastElementChild!.textContent!;
  const firstOfSecondRun = secondRun.firstElementChild!.textContent!;
  expect(opened.blocks().length).toBeGreaterThan(200);
  return [lastOfFirstRun, firstOfSecondRun];
}

const press = (key: string) => document.querySelector(".ProseMirror")!.dispatchEvent(new KeyboardEvent("keydown", { key, keyCode: key === "Backspace" ? 8 : 46, bubbles: true, cancelable: true }));

describe("the runs of blocks in a long note", { timeout: 60_000 }, () => {
  it("are drawn as several wrappers and never written: an edit anywhere rewrites only its block", async () => {
    note = await openNote(text);
    expect(document.querySelectorAll(".ProseMirror > .editor-block-group").length).toBeGreaterThan(2);
    note.typeBefore("段150", "新");
    expect(note.saved()).toBe(text.replace("段150\n", "新段150\n"));
  });

  it.each([
    ["Backspace at the start of a run's first block", "Backspace", (first: string) => first, ""],
    ["Delete at the end of a run's last block", "Delete", (_first: string, last: string) => last, "end"],
  ])("join the blocks across the edge on %s", async (_name, key, wordsAt, place) => {
    note = await openNote(text);
    const [last, first] = runEdge(note);
    const words = wordsAt(first, last);
    note.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: words, ...(place === "end" ? { textBefore: words } : { textAfter: words }) });
    press(key);
    expect(note.saved()).toBe(text.replace(`${last}\n\n${first}\n`, `${last}${first}\n`));
    note.editor.api().run("undo");
    expect(note.saved()).toBe(text);
  });

  it("of a note loaded in slices are each drawn once after it is in, and none stays marked", async () => {
    const long = `${Array.from({ length: 2000 }, (_, index) => `第${index + 1}段`).join("\n\n")}\n`;
    const drawn = new Set<Element>();
    const observer = new MutationObserver((records) => {
      for (const { target } of records) if (target instanceof Element && target.classList.contains("is-drawn-once")) drawn.add(target);
    });
    observer.observe(document.body, { subtree: true, attributeFilter: ["class"] });
    note = await openNote(long);
    observer.disconnect();
    const groups = [...document.querySelectorAll(".ProseMirror > .editor-block-group")];
    expect(groups.length).toBeGreaterThan(8);
    expect(groups.filter((group) => !drawn.has(group))).toEqual([]);
    expect(document.querySelectorAll(".is-drawn-once")).toHaveLength(0);
    expect(note.saved()).toBeNull();
  });

  it("mark the run holding the caret, and those whose next run starts with a block spaced above, also after an edit", async () => {
    const blocks = Array.from({ length: 64 * 4 }, (_, index) => `第${index + 1}段`);
    blocks[64] = "## 标题";
    blocks[128] = "```\ncode\n```";
    note = await openNote(`${blocks.join("\n\n")}\n`);
    const marked = (name: string) => [...document.querySelectorAll(".ProseMirror > .editor-block-group")].map((group) => group.classList.contains(name));
    expect(marked("is-before-spaced")).toEqual([true, true, false, false]);
    expect(marked("has-caret")).toEqual([true, false, false, false]);
    note.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: "code", textAfter: "code" });
    expect(marked("has-caret")).toEqual([false, false, true, false]);
    note.editor.api().run("paragraph");
    expect(marked("is-before-spaced")).toEqual([true, false, false, false]);
  });
});
