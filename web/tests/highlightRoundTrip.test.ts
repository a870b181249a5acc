// The highlight mark and the printing rules through the editor library's real parser and printer.
import { DOMParser as ProseMirrorDomParser } from "@milkdown/kit/prose/model";
import { afterEach, describe, expect, it } from "vitest";
import { cleanEditorMarkdown, prepareMarkdownForEditor } from "../src/editor/editorMarkdown";
import { openMarkdownSource } from "../src/editor/markdownSource";
import { type MilkdownEditorHandle, createMilkdownEditor } from "../src/editor/milkdownEditor";

let handle: MilkdownEditorHandle | null = null;

async function editorFor(markdown: string) {
  const host = document.createElement("div");
  document.body.append(host);
  handle = createMilkdownEditor({ host, source: openMarkdownSource(markdown), notePath: "/notes/a.md", isReadOnly: () => false, onMarkdownUpdated: () => undefined });
  await handle.create();
  return handle;
}

const roundTrip = async (markdown: string) => {
  const editor = await editorFor(markdown);
  return cleanEditorMarkdown(editor.serialize(editor.parse(prepareMarkdownForEditor(markdown).markdown)));
};

afterEach(async () => {
  await handle?.destroy();
  handle = null;
  document.body.innerHTML = "";
});

describe("the highlight mark", () => {
  it("reads a coloured span as a mark and writes the same span back", async () => {
    const editor = await editorFor("");
    const doc = editor.parse('这是<span style="color:#6c4a05;background-color:#f7d56b">重点</span>。');
    const marked = [] as string[];
    doc.descendants((node) => {
      const mark = node.marks.find((candidate) => candidate.type.name === "quilloraHighlight");
      if (mark) marked.push(`${node.text}|${mark.attrs.textColor}|${mark.attrs.backgroundColor}`);
    });
    expect(marked).toEqual(["重点|#6c4a05|#f7d56b"]);
    expect(editor.serialize(doc)).toBe('这是<span style="color:#6c4a05;background-color:#f7d56b">重点</span>。\n');
  });

  it("reads pasted spans whose background colours nothing as plain text", async () => {
    const editor = await editorFor("");
    const schema = editor.parse("").type.schema;
    const pasted = document.createElement("div");
    pasted.innerHTML =
      '<p><span style="background-color: initial">甲</span><span style="background-color: transparent">乙</span>' +
      '<span style="background-color: rgba(0, 0, 0, 0)">丙</span><span style="background-color: #f7d56b">丁</span></p>';
    const doc = ProseMirrorDomParser.fromSchema(schema).parse(pasted);
    expect(editor.serialize(doc)).toBe('甲乙丙<span style="background-color:rgb(247, 213, 107)">丁</span>\n');
  });

  it.each([
    ["a background alone", '<span style="background-color:#cfebe3">x</span> y', '<span style="background-color:#cfebe3">x</span> y'],
    ["formatting inside", '<span style="color:#275d7c;background-color:#d7eaf7">**粗**体</span>', '<span style="color:#275d7c;background-color:#d7eaf7">**粗**体</span>'],
    ["a span without a background stays raw HTML", '<span style="color:red">x</span>', '<span style="color:red">x</span>'],
    ["an unclosed span stays raw HTML", '<span style="background-color:#f7d56b">x', '<span style="background-color:#f7d56b">x'],
  ])("keeps %s", async (_name, input, output) => {
    expect(await roundTrip(input)).toBe(`${output}\n`);
  });
});

describe("printing", () => {
  it("writes the file's lines back as lines, without trailing blanks", async () => {
    expect(await roundTrip("a\nb")).toBe("a\nb\n");
  });

  it("writes '1/ 准备' back as an ordered item", async () => {
    expect(await roundTrip("1/ 准备")).toBe("1. 准备\n");
  });

  it("keeps four blank lines inside a fence", async () => {
    expect(await roundTrip("```\na\n\n\n\n\nb\n```")).toBe("```\na\n\n\n\n\nb\n```\n");
  });
});
