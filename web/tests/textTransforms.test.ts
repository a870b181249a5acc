import { describe, expect, it } from "vitest";
import type { FormattingCommand } from "../src/editor/editorCommands";
import { applyTextColor, applyTextFormatting, applyTextHeading } from "../src/editor/textTransforms";

// "⟦" and "⟧" mark the selection in both the input and the expected text.
function parse(marked: string) {
  const start = marked.indexOf("⟦");
  const end = marked.indexOf("⟧") - 1;
  return { text: marked.replace("⟦", "").replace("⟧", ""), selection: { start, end } };
}

const show = ({ value, selection }: { value: string; selection: { start: number; end: number } }) =>
  value.slice(0, selection.start) + "⟦" + value.slice(selection.start, selection.end) + "⟧" + value.slice(selection.end);

describe("formatting raw text", () => {
  it.each<[FormattingCommand, string, string, string?]>([
    ["bold", "a⟦⟧b", "a**文字**⟦⟧b"],
    ["bold", "⟦abc⟧", "**abc**⟦⟧"],
    ["inline-code", "⟦⟧", "`code`⟦⟧"],
    ["strikethrough", "⟦x⟧", "~~x~~⟦⟧"],
    ["ordered-list", "⟦a\n\nb⟧", "1. a\n\n3. b⟦⟧"],
    ["bullet-list", "⟦1. a⟧", "- a⟦⟧"],
    ["blockquote", "⟦- [ ] x⟧", "> x⟦⟧"],
    ["task-list", "⟦a\nb⟧", "- [ ] a\n- [ ] b⟦⟧"],
    ["code-block", "ab⟦⟧cd", "ab\n```\n\n```\n⟦⟧cd"],
    ["hr", "a⟦⟧", "a\n***⟦⟧"],
    ["table", "⟦⟧", "| A | B |\n|---|---|\n|  |  |⟦⟧"],
    ["metadata", "⟦⟧", "---\n---⟦⟧"],
    ["metadata", "⟦a: 1\n⟧", "---\na: 1\n---⟦⟧"],
    ["metadata", "text\n⟦a: 1⟧", "text\n---\na: 1\n---⟦⟧"],
    ["metadata", "ab⟦⟧cd", "ab\n---\n---\n⟦⟧cd"],
    ["image", "⟦pic⟧", "![图片](a.png)⟦⟧", " a.png "],
    ["link", "⟦⟧", "[链接文字](https://)⟦⟧"],
    ["link", "⟦站点⟧", "[站点](https://x.cn)⟦⟧", "https://x.cn"],
    ["undo", "⟦a⟧", "⟦a⟧"],
  ])("%s on %j gives %j", (command, input, expected, argument) => {
    const { text, selection } = parse(input);
    expect(show(applyTextFormatting(text, selection, command, argument))).toBe(expected);
  });

  it.each([
    [2, "⟦# a⟧", "## a⟦⟧"],
    [0, "⟦# a⟧", "a⟦⟧"],
    [1, "⟦a\n\nb⟧", "# a\n\n# b⟦⟧"],
  ])("heading %i on %j gives %j", (level, input, expected) => {
    const { text, selection } = parse(input);
    expect(show(applyTextHeading(text, selection, level))).toBe(expected);
  });

  it("colours the selection with a span, or a placeholder word", () => {
    expect(show(applyTextColor("重点", { start: 0, end: 2 }, "#6c4a05", "#f7d56b"))).toBe('<span style="color:#6c4a05;background-color:#f7d56b">重点</span>⟦⟧');
    expect(show(applyTextColor("", { start: 0, end: 0 }, "#6c4a05", "#f7d56b"))).toBe('<span style="color:#6c4a05;background-color:#f7d56b">文字</span>⟦⟧');
  });
});
