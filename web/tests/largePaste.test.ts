// A large paste is cut into slices of whole lines that give back the pasted lines, and the editor
// takes them in one task each: the note then holds the lines exactly, and one undo takes all back.
import { afterEach, describe, expect, it, vi } from "vitest";
import { largePasteChars } from "../src/editor/largePaste";
import { openMarkdownSource } from "../src/editor/markdownSource";
import { type MilkdownEditorHandle, createMilkdownEditor } from "../src/editor/milkdownEditor";
import { type PasteSlice, pasteSlices } from "../src/editor/pasteSlices";

// The text the slices stand for: each slice's first paragraph continues the paragraph before it.
function textOf(slices: PasteSlice[]): string {
  const paragraphs: string[][] = [];
  slices.forEach((slice, sliceIndex) =>
    slice.forEach((lines, index) => {
      const previous = paragraphs[paragraphs.length - 1];
      if (sliceIndex > 0 && index === 0) previous.splice(-1, 1, previous[previous.length - 1] + (lines[0] ?? ""), ...lines.slice(1));
      else paragraphs.push([...lines]);
    }),
  );
  return paragraphs.map((lines) => lines.join("\n")).join("\n\n");
}

describe("cutting a paste into slices of lines", () => {
  const lines = (count: number) => Array.from({ length: count }, (_, index) => `第 ${index + 1} 行`).join("\n");

  // Each case: the pasted text, the limits, the text the slices give back, how many slices.
  it.each<[string, string, { lines: number; chars: number }, string, number]>([
    ["lines, cut by count", lines(7), { lines: 3, chars: 1000 }, lines(7), 3],
    ["a cut right at a paragraph break", "a\nb\n\nc\nd", { lines: 2, chars: 1000 }, "a\nb\n\nc\nd", 2],
    ["blank runs between lines part paragraphs once", "a\n\n \n\t\nb", { lines: 10, chars: 1000 }, "a\n\nb", 1],
    ["CR LF and lone CR", "a\r\nb\rc", { lines: 10, chars: 1000 }, "a\nb\nc", 1],
    ["a final line break stays a line break", "a\nb\n", { lines: 10, chars: 1000 }, "a\nb\n", 1],
    ["a line longer than a slice stays whole", `a\n${"x".repeat(50)}\nb`, { lines: 10, chars: 20 }, `a\n${"x".repeat(50)}\nb`, 3],
  ])("%s", (_name, text, limits, expected, sliceCount) => {
    const slices = pasteSlices(text, limits);
    expect(textOf(slices)).toBe(expected);
    expect(slices).toHaveLength(sliceCount);
    for (const slice of slices) expect(slice.flat().filter((line, index) => index > 0 || line !== "").length).toBeLessThanOrEqual(limits.lines);
  });
});

// jsdom lays nothing out; the editor's caret asks where the selection is drawn.
Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
Range.prototype.getBoundingClientRect ??= () => new DOMRect();

let handle: MilkdownEditorHandle | null = null;

afterEach(async () => {
  await handle?.destroy();
  handle = null;
  document.body.innerHTML = "";
});

function paste(target: Element, text: string): Event {
  const event = new Event("paste", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", { value: { getData: (type: string) => (type === "text/plain" ? text : "") } });
  target.dispatchEvent(event);
  return event;
}

describe("a large paste in the WYSIWYG editor", { timeout: 60_000 }, () => {
  it("goes in slice by slice as the pasted lines, caret after them, and one undo takes it all back", async () => {
    const reported = vi.fn();
    const host = document.createElement("div");
    document.body.append(host);
    const note = "# 标题\n\n前文\n\n后文\n";
    handle = createMilkdownEditor({ host, source: openMarkdownSource(note), notePath: "/notes/a.md", isReadOnly: () => false, onMarkdownUpdated: reported });
    await handle.create();
    const pasted = Array.from({ length: 3000 }, (_, index) => `${index + 1} 粘贴的一行 *不是强调* # 也不是标题`).join("\n");
    expect(pasted.length).toBeGreaterThan(largePasteChars);
    // The caret at the end of "前文".
    handle.focusAt(handle.parse(note).child(0).nodeSize + 3);
    const event = paste(host.querySelector(".ProseMirror")!, pasted);
    expect(event.defaultPrevented).toBe(true);
    // The first slice goes in within this task, the rest follows in later tasks.
    await Promise.resolve();
    expect(host.textContent).toContain("前文1 粘贴的一行");
    expect(host.textContent).not.toContain("3000 粘贴的一行");
    await vi.waitFor(() => expect(host.textContent).toContain("3000 粘贴的一行"), { timeout: 20_000 });
    // A line break is one position, as is a character of the lines.
    const endOfPaste = handle.parse(note).child(0).nodeSize + 1 + "前文".length + pasted.length;
    expect(handle.focusedCaret()).toBe(endOfPaste);
    handle.flushChanges();
    // Shown as pasted: the Markdown marks in the lines are text, escaped in the file.
    expect(reported).toHaveBeenLastCalledWith(`# 标题\n\n前文${pasted.replace(/\*/g, "\\*")}\n\n后文\n`);
    handle.api().run("undo");
    handle.flushChanges();
    expect(reported).toHaveBeenLastCalledWith(note);
  });

  it("leaves a small paste to the library", async () => {
    const host = document.createElement("div");
    document.body.append(host);
    handle = createMilkdownEditor({ host, source: openMarkdownSource("前文\n"), notePath: "/notes/a.md", isReadOnly: () => false, onMarkdownUpdated: vi.fn() });
    await handle.create();
    handle.focusAt(3);
    paste(host.querySelector(".ProseMirror")!, "**小段**");
    expect(host.querySelector("strong")?.textContent).toBe("小段");
  });
});
