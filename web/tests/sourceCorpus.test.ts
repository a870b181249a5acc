// Real Markdown documents written elsewhere (the READMEs of the installed packages): opening and
// clicking writes nothing, and one typed word changes only the line it was typed in.
import { afterEach, describe, expect, it } from "vitest";
import { type OpenedNote, openNote } from "./support/sourceEditing";

const readmes = import.meta.glob<string>(["../node_modules/*/README.md", "../node_modules/@*/*/README.md"], {
  query: "?raw",
  import: "default",
  eager: true,
  exhaustive: true,
});

// Every third README of a size a note has, so the set spans many packages and stays quick.
const corpus = Object.entries(readmes)
  .filter(([, text]) => text.length >= 2_000 && text.length <= 40_000)
  .sort(([a], [b]) => a.localeCompare(b))
  .filter((_entry, index) => index % 3 === 0)
  .map(([path, text]) => [path.replace("../node_modules/", ""), text]);

// A small seeded generator: a failing document always gets the same edit.
function random(seed: string) {
  let state = [...seed].reduce((hash, char) => (Math.imul(hash, 31) + char.charCodeAt(0)) | 0, 7);
  return (bound: number) => {
    state = (Math.imul(state, 1_103_515_245) + 12_345) | 0;
    return ((state >>> 8) % bound + bound) % bound;
  };
}

const editableTags = new Set(["P", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "BLOCKQUOTE"]);

// A word found once in the file and once in the note as shown, in the editable text of a block
// picked at random.
function pickWord(text: string, opened: OpenedNote, seed: string): string | null {
  const next = random(seed);
  const shown = opened.blocks().map((block) => block.textContent ?? "").join("\n");
  const once = (haystack: string, word: string) => haystack.split(word).length === 2;
  const blocks = opened.blocks().filter((block) => editableTags.has(block.tagName));
  while (blocks.length > 0) {
    const [block] = blocks.splice(next(blocks.length), 1);
    const word = editableWords(block).find((candidate) => once(text, candidate) && once(shown, candidate));
    if (word) return word;
  }
  return null;
}

// Words inside the block's own text nodes, after a blank: a caret put just before them sits in
// that text, not at the end of the node before.
function editableWords(block: Element): string[] {
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  const words: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest('[contenteditable="false"], [data-type="html"], code, a')) continue;
    words.push(...(node.textContent?.match(/(?<= )[A-Za-z]{4,}\b/g) ?? []));
  }
  return words;
}

// The lines of `before` that differ from `after`: between their common first and last lines.
function changedLines(before: string, after: string): [number, number] {
  const a = before.split("\n");
  const b = after.split("\n");
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start += 1;
  let end = 0;
  while (end < a.length - start && end < b.length - start && a[a.length - 1 - end] === b[b.length - 1 - end]) end += 1;
  return [start, a.length - 1 - end];
}

let note: OpenedNote | null = null;

afterEach(async () => {
  await note?.close();
  note = null;
  document.body.innerHTML = "";
});

describe("real documents", { timeout: 120_000 }, () => {
  it("has a corpus to work on", () => {
    expect(corpus.length).toBeGreaterThan(10);
  });

  it.each(corpus)("%s", async (name, text) => {
    note = await openNote(text);
    const word = pickWord(text, note, name);
    expect(word).not.toBeNull();
    note.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: word!, textAfter: word! });
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(note.saved()).toBeNull();

    note.typeBefore(word!, "Quillora ");
    const saved = note.saved();
    expect(saved).toContain(`Quillora ${word}`);
    const [firstChanged, lastChanged] = changedLines(text, saved!);
    const wordLine = text.slice(0, text.indexOf(word!)).split("\n").length - 1;
    expect([firstChanged, lastChanged]).toEqual([wordLine, wordLine]);
  });
});
