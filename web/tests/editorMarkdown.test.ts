import { describe, expect, it } from "vitest";
import { cleanEditorMarkdown, prepareMarkdownForEditor, splitFrontMatter } from "../src/editor/editorMarkdown";

const lines = (...parts: string[]) => parts.join("\n");

describe("preparing Markdown for the editor", () => {
  it.each([
    ["ordinary lines get hard breaks", lines("a", "b"), lines("a  ", "b  ")],
    ["'1/ 准备' becomes an ordered item", "1/ 准备", "1. 准备"],
    ["a date stays text", "6/23 周会", "6/23 周会  "],
    ["a fraction stays text", "1/2 cup", "1/2 cup  "],
    ["structure lines and blanks keep their form", lines("# 标题", "", "- a", "> q", "| a | b |", "---"), lines("# 标题", "", "- a", "> q", "| a | b |", "---")],
    ["lines ending in two blanks or a backslash stay", lines("a  ", "b\\"), lines("a  ", "b\\")],
    ["a code-like run becomes one text block", lines("const a = {", "  b: 1,", "}"), lines("```text", "const a = {", "  b: 1,", "}", "```")],
    ["a single line with brackets is a block", "tags: []", lines("```text", "tags: []", "```")],
    ["a plain key and value stays text", "status: active", "status: active  "],
    ["a prose line with a declaration word is a block", "let me explain", lines("```text", "let me explain", "```")],
    ["one assignment without brackets stays text", "x = 1;", "x = 1;  "],
    ["fenced lines stay as they are", lines("```", "x = {", "1/ a", "```"), lines("```", "x = {", "1/ a", "```")],
    ["CR LF becomes LF", "a\r\nb", lines("a  ", "b  ")],
  ])("%s", (_name, input, output) => {
    expect(prepareMarkdownForEditor(input).markdown).toBe(output);
  });
});

describe("cleaning the editor's Markdown", () => {
  it.each([
    ["four blank lines become two", lines("a", "", "", "", "", "b"), lines("a", "", "", "b")],
    ["blank lines inside a fence stay", lines("```", "a", "", "", "", "", "b", "```"), lines("```", "a", "", "", "", "", "b", "```")],
    ["a br line becomes an empty line", lines("a", "<br />", "b"), lines("a", "", "b")],
    ["a br line inside a fence stays", lines("```", "<br/>", "```"), lines("```", "<br/>", "```")],
    ["an empty highlight span goes", 'a<span style="background-color:#f7d56b"> </span>b', "ab"],
    ["an empty span in inline code stays", 'x `<span style="a"></span>` y', 'x `<span style="a"></span>` y'],
    ["an empty span in a fence stays", lines("```", '<span style="a"></span>', "```"), lines("```", '<span style="a"></span>', "```")],
  ])("%s", (_name, input, output) => {
    expect(cleanEditorMarkdown(input)).toBe(output);
  });
});

describe("front matter", () => {
  it.each([
    ["a leading block with the blank after it", lines("---", "title: a", "---", "", "# b"), lines("---", "title: a", "---", "", ""), "# b"],
    ["an empty block", lines("---", "---", "x"), lines("---", "---", ""), "x"],
    ["no block when the text does not start with one", lines("x", "---", "a", "---"), "", lines("x", "---", "a", "---")],
  ])("%s", (_name, input, frontMatter, body) => {
    expect(splitFrontMatter(input)).toEqual({ frontMatter, body });
  });
});
