// A long note is cut into slices that parse to the same document as the whole note, and the editor
// built slice by slice holds the whole note, always reports all of it, and keeps slices out of undo.
import { afterEach, describe, expect, it, vi } from "vitest";
import { documentOf, topBlocks } from "../src/editor/blockGroups";
import { markdownSlices } from "../src/editor/markdownSlices";
import { openMarkdownSource } from "../src/editor/markdownSource";
import { type MilkdownEditorHandle, createMilkdownEditor } from "../src/editor/milkdownEditor";

const section = (index: number) =>
  [`## 第 ${index} 节`, "", `正文 **加粗** 和 [链接](https://example.com/${index})。`, "第二行。", "", "- 一", "- 二", ""].join("\n");
const sections = (count: number, from = 1) => Array.from({ length: count }, (_, index) => section(index + from)).join("\n");

// Each case: a text whose cut points the rules must respect, and whether it may be cut at all.
const cases: Array<[string, string, boolean]> = [
  ["plain sections", sections(12), true],
  ["a fence holding blank lines and unindented lines", `${sections(3)}\n\`\`\`js\nconst a = 1;\n\nfunction b() {}\n\nreturn a;\n\`\`\`\n\n${sections(3, 4)}`, true],
  ["a tilde fence not closed by backticks", `${sections(3)}\n~~~~\nx\n\n\`\`\`\n\ny\n~~~~\n\n${sections(3, 4)}`, true],
  ["a loose list with unindented items after blank lines", `${sections(3)}\n- 甲\n\n- 乙\n\n1. 丙\n\n2. 丁\n\n${sections(3, 4)}`, true],
  ["an HTML comment across blank lines", `${sections(3)}\n<!--\n\n注释\n\n-->\n\n${sections(3, 4)}`, true],
  ["a pre block across blank lines", `${sections(3)}\n<pre>\n\nline\n\n</pre>\n\n${sections(3, 4)}`, true],
  ["a quote, a table and a rule", `${sections(3)}\n> 引用\n\n> 另一段\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n---\n\n${sections(3, 4)}`, true],
  ["many blank lines between blocks", `${sections(3)}\n\n\n\n\n段落\n\n\n\n${sections(3, 4)}`, true],
  ["reference links resolved across the note", `[甲][ref]\n\n${sections(6)}\n[ref]: https://example.com`, false],
  ["a footnote defined at the end", `脚注[^1]\n\n${sections(6)}\n[^1]: 说明`, false],
];

// jsdom lays nothing out; the editor's caret asks where the selection is drawn.
Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => new DOMRect();

let handle: MilkdownEditorHandle | null = null;
const edited = vi.fn();

async function editorFor(markdown: string, onMarkdownUpdated = vi.fn(), readOnly = false) {
  const host = document.createElement("div");
  document.body.append(host);
  edited.mockClear();
  handle = createMilkdownEditor({ host, source: openMarkdownSource(markdown), notePath: "/notes/a.md", isReadOnly: () => readOnly, onMarkdownUpdated, onEdited: edited });
  await handle.create();
  return handle;
}

afterEach(async () => {
  await handle?.destroy();
  handle = null;
  document.body.innerHTML = "";
});

describe("cutting a note into slices", { timeout: 60_000 }, () => {
  it.each(cases)("%s: parses slice by slice to the same document", async (_name, text, cuttable) => {
    const slices = markdownSlices(text, 200);
    expect(slices.join("")).toBe(text);
    expect(slices.length > 1).toBe(cuttable);
    const editor = await editorFor("");
    const whole = editor.parse(text);
    const joined = documentOf(whole.type, slices.flatMap((slice) => topBlocks(editor.parse(slice))));
    expect(joined.eq(whole)).toBe(true);
  });

  it("keeps a short note whole", () => {
    expect(markdownSlices(sections(2), 100_000)).toEqual([sections(2)]);
  });
});

describe("an editor built slice by slice", { timeout: 60_000 }, () => {
  const note = `${sections(400)}\n- 结尾的列表\n`;

  it.each([
    ["once the note has loaded", true],
    ["while the note is still loading (a save that cannot wait)", false],
  ])("reports the whole note with the edit %s, and nothing before the edit", async (_name, waitForLoad) => {
    const reported = vi.fn();
    const editor = await editorFor(note, reported);
    expect(markdownSlices(openMarkdownSource(note).editorMarkdown, 4 * 1024).length).toBeGreaterThan(1);
    if (waitForLoad) {
      await editor.loaded;
      await new Promise((resolve) => setTimeout(resolve, 400));
      expect(reported).not.toHaveBeenCalled();
    }
    // Slices going in are not edits; the key is one at once, before its Markdown is made.
    expect(edited).not.toHaveBeenCalled();
    editor.focusAt(1);
    editor.api().insertText("新");
    expect(edited).toHaveBeenCalledTimes(1);
    editor.flushChanges();
    expect(reported).toHaveBeenCalledTimes(1);
    const withEdit = note.replace("## 第 1 节", "## 新第 1 节");
    expect(reported.mock.calls[0][0]).toBe(withEdit);
    if (waitForLoad) return;
    // The rest went into that report as opened: it was not parsed at once, and it still loads.
    expect(document.querySelectorAll(".ProseMirror h2").length).toBeLessThan(400);
    await editor.loaded;
    expect(document.querySelectorAll(".ProseMirror h2").length).toBe(400);
    editor.api().insertText("又");
    editor.flushChanges();
    expect(reported).toHaveBeenLastCalledWith(note.replace("## 第 1 节", "## 新又第 1 节"));
  });
});
