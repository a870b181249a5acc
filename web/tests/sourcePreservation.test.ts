// A save writes back, byte for byte, every block the user did not change, through the real editor:
// the file's own Markdown style, line endings, byte-order mark, blank runs and bytes the editor
// cannot show all survive an edit elsewhere, and opening or clicking writes nothing.
import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost, removeFakeHost } from "./support/fakeHost";
import { type OpenedNote, openNote } from "./support/sourceEditing";

let note: OpenedNote | null = null;
const open = async (text: string) => (note = await openNote(text));

afterEach(async () => {
  await note?.close();
  note = null;
  document.body.innerHTML = "";
});

const lines = (...parts: string[]) => parts.join("\n");

// Each case: the file, the words the user clicks before, and the file after typing "新" there.
const cases: Array<[string, string, string, string]> = [
  ["setext headings", lines("Title", "=====", "", "Sub", "---", "", "正文", ""), "正文", lines("Title", "=====", "", "Sub", "---", "", "新正文", "")],
  ["reference links and definitions, used or not", lines("See [Code of Conduct][] and [it][x].", "", "正文", "", "[Code of Conduct]: https://e.org/coc", "[x]: https://e.org/x", "[unused]: https://e.org/u", ""), "正文", lines("See [Code of Conduct][] and [it][x].", "", "新正文", "", "[Code of Conduct]: https://e.org/coc", "[x]: https://e.org/x", "[unused]: https://e.org/u", "")],
  ["'*' bullets and nested indentation", lines("* one", "* two", "    * deep", "        * deeper", "", "1) first", "", "正文", ""), "正文", lines("* one", "* two", "    * deep", "        * deeper", "", "1) first", "", "新正文", "")],
  ["HTML, a comment and indented code without trailing blanks", lines("<div>块</div>", "", "<!--", "", "注释", "", "-->", "", "    indented", "", "正文", ""), "正文", lines("<div>块</div>", "", "<!--", "", "注释", "", "-->", "", "    indented", "", "新正文", "")],
  ["runs of blank lines", lines("甲", "", "", "", "", "正文", "", "", "", "乙", ""), "正文", lines("甲", "", "", "", "", "新正文", "", "", "", "乙", "")],
  ["CRLF, also in the changed block", "# 标题\r\n\r\n正文\r\n第二行\r\n\r\n- 甲\r\n- 乙\r\n", "正文", "# 标题\r\n\r\n新正文\r\n第二行\r\n\r\n- 甲\r\n- 乙\r\n"],
  ["a byte-order mark", "\uFEFF# 标题\n\n正文\n", "正文", "\uFEFF# 标题\n\n新正文\n"],
  ["a NUL and an image's alt text and title", lines("a\u0000b", "", '![架构图](arch.png "图一")', "", "正文", ""), "正文", lines("a\u0000b", "", '![架构图](arch.png "图一")', "", "新正文", "")],
  ["style the editor would rewrite", lines("~~~", "code", "~~~", "", "___", "", "~x~ &amp; \\(c\\) https://e.org  ", "", "正文"), "正文", lines("~~~", "code", "~~~", "", "___", "", "~x~ &amp; \\(c\\) https://e.org  ", "", "新正文")],
  ["front matter", lines("---", "title: 甲", "---", "", "正文", ""), "正文", lines("---", "title: 甲", "---", "", "新正文", "")],
  ["no line break at the end", lines("甲", "", "正文"), "正文", lines("甲", "", "新正文")],
  ["a fence left open at the end", lines("正文", "", "```js", "x", ""), "正文", lines("新正文", "", "```js", "x", "")],
  ["a table, edited in a cell", lines("正文", "", "|a|b|", "|-|-|", "|1|格|", "|2|x|", ""), "格", lines("正文", "", "|a|b|", "|-|-|", "| 1 | 新格 |", "|2|x|", "")],
  ["a '~~~' fence, edited inside", lines("~~~js", "let 正文 = 1;", "~~~", ""), "正文", lines("~~~js", "let 新正文 = 1;", "~~~", "")],
  ["an underlined heading, edited", lines("Title 标题", "=====", "", "正文", ""), "标题", lines("Title 新标题", "=====", "", "正文", "")],
  ["'*' bullets and nested indentation, edited in an item", lines("* one", "* 正文", "    * deep", ""), "正文", lines("* one", "* 新正文", "    * deep", "")],
  ["'1)' numbering, edited in an item", lines("1) first", "2) 正文", "3) third", ""), "正文", lines("1) first", "2) 新正文", "3) third", "")],
  ["'+' bullets and a task list, edited in a task", lines("+ a", "+ b", "", "- [ ] 甲", "- [x] 正文", ""), "正文", lines("+ a", "+ b", "", "- [ ] 甲", "- [x] 新正文", "")],
  // Past what is read back after each pause: kept line for line.
  ["a long list in its own style, edited in an item", lines(...Array.from({ length: 1200 }, (_, index) => `- 第 ${index} 项 &amp; 乙`), "- 正文", ""), "正文", lines(...Array.from({ length: 1200 }, (_, index) => `- 第 ${index} 项 &amp; 乙`), "- 新正文", "")],
  ["a quote with a lazy line", lines("> 甲", "lazy", "> 正文", ""), "文", lines("> 甲", "lazy", "> 正新文", "")],
  ["an escape before the typed word, an entity after it and a hard break's blanks", lines("甲 1\\. 乙 正文 &amp; 丙  ", "下一行", ""), "正文", lines("甲 1\\. 乙 新正文 &amp; 丙  ", "下一行", "")],
  ["a reference link, an entity and a bare address in the edited line", lines("See [it][x] &amp; www.e.org 正文", "", "[x]: https://e.org/x", ""), "正文", lines("See [it][x] &amp; www.e.org 新正文", "", "[x]: https://e.org/x", "")],
  // The table comes in a later slice of the note, where the editor gives it an empty body row.
  ["a table with no body rows, far down a long note", lines("正文", "", ...Array.from({ length: 400 }, (_, index) => `第 ${index + 1} 段。\n`), "| a | b |", "| - | - |", ""), "正文", lines("新正文", "", ...Array.from({ length: 400 }, (_, index) => `第 ${index + 1} 段。\n`), "| a | b |", "| - | - |", "")],
  ["the other lines of an edited paragraph", lines("See [guide][] \\(c\\) &amp;  ", "a\u0000b", "正文", "", "[guide]: https://e.org", ""), "文", lines("See [guide][] \\(c\\) &amp;  ", "a\u0000b", "正新文", "", "[guide]: https://e.org", "")],
];

describe("a save keeps what the user did not change", { timeout: 60_000 }, () => {
  it.each(cases)("%s", async (_name, text, words, saved) => {
    const opened = await open(text);
    expect(opened.saved()).toBeNull();
    opened.typeBefore(words, "新");
    expect(opened.saved()).toBe(saved);
  });

  it("writes nothing when the user clicks into a note without typing", async () => {
    const opened = await open(lines("* one", "", '![架构图](arch.png "图一")', "", "| a |", "|---|", "| 1 |", ""));
    opened.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: "one", textAfter: "one" });
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(opened.saved()).toBeNull();
  });

  it("shows pictures through the host's image route and writes them and comments back as they stand", async () => {
    installFakeHost();
    try {
      const text = lines("<!--introduced_in=v0.10.0-->", "# 标题", "", "![架构图](./img/arch.png)", "", "文中 ![小图](</ws/a b.svg>) 与 <!-- 注 --> 说明", "", "正文", "");
      const opened = await open(text);
      const sources = [...document.querySelectorAll("img[src]")].map((image) => image.getAttribute("src"));
      expect(sources).toEqual(["/api/image?path=%2Fnotes%2Fimg%2Farch.png", "/api/image?path=%2Fws%2Fa%20b.svg"]);
      opened.typeBefore("正文", "新");
      expect(opened.saved()).toBe(text.replace("正文", "新正文"));
    } finally {
      removeFakeHost();
    }
  });

  it("writes the file as opened again when an edit is undone", async () => {
    const text = lines("Title", "=====", "", "正文", "");
    const opened = await open(text);
    opened.typeBefore("正文", "新");
    expect(opened.saved()).not.toBe(text);
    opened.editor.api().run("undo");
    expect(opened.saved()).toBe(text);
  });
});

describe("blocks the user adds", { timeout: 60_000 }, () => {
  it.each([
    ["an empty note", "", "新\n"],
    ["a note of blank lines", "\n\n", "\n\n新\n"],
    ["a note of definitions alone", "[a]: https://e.org\n", "[a]: https://e.org\n\n新\n"],
  ])("writes what is typed into %s", async (_name, text, saved) => {
    const opened = await open(text);
    opened.editor.focusAt(1);
    opened.editor.api().insertText("新");
    expect(opened.saved()).toBe(saved);
  });

  it("writes a link inserted with nothing selected as a link", async () => {
    const opened = await open("正文\n");
    opened.editor.placeCaret({ clientX: 0, clientY: 0, textSnippet: "文", textAfter: "文" });
    opened.editor.api().run("link", "https://e.org");
    expect(opened.saved()).toBe("正[链接文字](https://e.org)文\n");
  });

  it("writes an image block with its alt text, never its display ratio", async () => {
    const opened = await open("");
    const image = '![架构图](arch.png "图一")\n';
    expect(opened.editor.serialize(opened.editor.parse(image))).toBe(image);
  });
});
