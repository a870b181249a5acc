// A large paste goes into the WYSIWYG editor as one plain-text block: the note then holds the
// pasted lines exactly, in a fence, the caret after it; one undo takes it back; a notice says so.
import { afterEach, describe, expect, it, vi } from "vitest";
import { largePasteChars, largePasteNotice } from "../src/editor/largePaste";
import { openMarkdownSource } from "../src/editor/markdownSource";
import { type MilkdownEditorHandle, createMilkdownEditor } from "../src/editor/milkdownEditor";
import { toastEvent } from "../src/views/shell/toast";

// jsdom lays nothing out; the editor's caret asks where the selection is drawn.
Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => new DOMRect();

let handle: MilkdownEditorHandle | null = null;

afterEach(async () => {
  await handle?.destroy();
  handle = null;
  document.body.innerHTML = "";
});

async function editorFor(note: string, reported = vi.fn()) {
  const host = document.createElement("div");
  document.body.append(host);
  handle = createMilkdownEditor({ host, source: openMarkdownSource(note), notePath: "/notes/a.md", isReadOnly: () => false, onMarkdownUpdated: reported });
  await handle.create();
  return { editor: handle, view: host.querySelector(".ProseMirror")! };
}

function paste(target: Element, text: string) {
  const event = new Event("paste", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", { value: { getData: (type: string) => (type === "text/plain" ? text : "") } });
  target.dispatchEvent(event);
}

describe("a large paste in the WYSIWYG editor", { timeout: 60_000 }, () => {
  // Markdown marks, a fence and CR LF line ends: all stay text, and the lines come back as pasted.
  const lines = Array.from({ length: 3000 }, (_, index) => (index === 7 ? "```" : `${index + 1} 粘贴的一行 *不是强调* # 也不是标题`));
  const pasted = lines.join("\r\n");

  const note = "# 标题\n\n前文\n\n后文\n";
  // The caret at the end of "前文".
  const endOfFirstParagraph = (editor: MilkdownEditorHandle) => {
    let end = 0;
    editor.parse(note).descendants((node, pos) => {
      if (node.isTextblock && node.textContent === "前文") end = pos + node.nodeSize - 1;
      return end === 0;
    });
    return end;
  };
  // The fence is longer than any run of backticks in the text.
  const fenced = (text: string) => `\`\`\`\`\n${text}\n\`\`\`\``;

  it("goes in as one plain block holding the lines exactly, with a notice, and one undo takes it back", async () => {
    const reported = vi.fn();
    const { editor, view } = await editorFor(note, reported);
    const notices: string[] = [];
    const onToast = (event: Event) => notices.push((event as CustomEvent<{ message: string }>).detail.message);
    window.addEventListener(toastEvent, onToast);
    expect(pasted.length).toBeGreaterThan(largePasteChars);
    editor.focusAt(endOfFirstParagraph(editor));
    paste(view, pasted);
    window.removeEventListener(toastEvent, onToast);
    expect(notices).toEqual([largePasteNotice]);
    expect(view.querySelector("pre")?.textContent).toBe(lines.join("\n"));
    editor.flushChanges();
    expect(reported).toHaveBeenLastCalledWith(`# 标题\n\n前文\n\n${fenced(lines.join("\n"))}\n\n后文\n`);
    editor.api().run("undo");
    editor.flushChanges();
    expect(reported).toHaveBeenLastCalledWith(note);
  });

  it("leaves the caret after the block, where keys do not touch it: in a paragraph of its own, or in the rest of the one it split", async () => {
    for (const [at, saved] of [
      [endOfFirstParagraph, `# 标题\n\n前文\n\n${fenced(lines.join("\n"))}\n\n尾\n\n后文\n`],
      [(editor: MilkdownEditorHandle) => endOfFirstParagraph(editor) - 1, `# 标题\n\n前\n\n${fenced(lines.join("\n"))}\n\n尾文\n\n后文\n`],
    ] as const) {
      const reported = vi.fn();
      const { editor, view } = await editorFor(note, reported);
      editor.focusAt(at(editor));
      paste(view, pasted);
      editor.api().insertText("尾");
      editor.flushChanges();
      expect(reported).toHaveBeenLastCalledWith(saved);
      await editor.destroy();
    }
  });

  it("leaves a small paste to the library, which reads it as Markdown", async () => {
    const { editor, view } = await editorFor("前文\n");
    editor.focusAt(3);
    paste(view, "**小段**");
    expect(view.querySelector("strong")?.textContent).toBe("小段");
  });
});
