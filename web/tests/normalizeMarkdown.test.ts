import { describe, expect, it } from "vitest";
import { normalizeMarkdown } from "../src/data/markdownCleanup";
import { isRealCodeFence } from "../src/data/markdownCleanup/codeFences";
import { headingDepthScores } from "../src/data/markdownCleanup/headingLevels";
import { cleanHeadingText, fontSizeHeadingLevel } from "../src/data/markdownCleanup/headingText";
import { structureLineType } from "../src/data/markdownCleanup/lineShapes";

type Counts = Record<string, number>;

const counts = (items: { type: string; count: number }[]): Counts =>
  Object.fromEntries(items.map((item) => [item.type, item.count]));

const lines = (...parts: string[]): string => parts.join("\n");

describe("normalizeMarkdown", () => {
  const cases: { name: string; input: string; output: string; changes?: Counts; warnings?: Counts }[] = [
    { name: "already clean text", input: lines("#### 标题", "", "正文。", ""), output: lines("#### 标题", "", "正文。", "") },
    { name: "Windows line endings only", input: "第一行\r\n第二行\r\n", output: "第一行\n第二行\n", changes: { lineEnding: 1 } },
    { name: "a lone CR is a line break too", input: "a\rb", output: "a\nb", changes: { lineEnding: 1 } },
    { name: "a level-4 leaf stays", input: lines("#### 小节", "", "正文"), output: lines("#### 小节", "", "正文") },
    {
      name: "a level-6 leaf becomes level 4",
      input: lines("###### 小节", "", "正文"),
      output: lines("#### 小节", "", "正文"),
      changes: { headingLevel: 1, headingHierarchy: 1 },
    },
    {
      name: "level-2 headings over two level-3 sections each",
      input: lines("## 甲", "", "### 甲一", "", "### 甲二", "", "## 乙", "", "### 乙一", "", "### 乙二"),
      output: lines("### 甲", "", "#### 甲一", "", "#### 甲二", "", "### 乙", "", "#### 乙一", "", "#### 乙二"),
      changes: { headingHierarchy: 6 },
    },
    {
      name: "a deep outline reaches level 1",
      input: lines("# 总", "## 甲", "### a", "### b", "## 乙", "### c", "### d"),
      output: lines("## 总", "### 甲", "#### a", "#### b", "### 乙", "#### c", "#### d"),
      changes: { headingHierarchy: 7 },
    },
    {
      name: "short numbered lines next to each other are a list",
      input: lines("步骤如下", "", "1. 安装", "2. 配置", "3. 运行"),
      output: lines("步骤如下", "", "1. 安装", "2. 配置", "3. 运行"),
    },
    {
      name: "numbered lines ending in a colon and followed by paragraphs are headings",
      input: lines("1. 安装依赖：", "", "先运行命令。", "", "2) 写入配置：", "", "保存文件。"),
      output: lines("#### 1. 安装依赖：", "", "先运行命令。", "", "#### 2. 写入配置：", "", "保存文件。"),
      changes: { headingHierarchy: 2 },
    },
    {
      name: "a text fence holding Chinese prose is unwrapped",
      input: lines("```text", "这是一段说明文字。", "第二行说明。", "```"),
      output: lines("这是一段说明文字。", "第二行说明。"),
      changes: { falseCodeFence: 1 },
    },
    {
      name: "a text fence holding an assignment stays code",
      input: lines("```text", "value = 1;", "```"),
      output: lines("```text", "value = 1;", "```"),
    },
    {
      name: "an unclosed fence protects the rest of the document",
      input: lines("正文", "```", "###### 不动  ", "**粗体**", "", "", "", "尾"),
      output: lines("正文", "```", "###### 不动  ", "**粗体**", "", "尾"),
      changes: { emptyLines: 2 },
    },
    {
      name: "three blank lines become one outside a fence",
      input: lines("甲", "", "", "", "乙"),
      output: lines("甲", "", "乙"),
      changes: { emptyLines: 2 },
    },
    {
      name: "three blank lines become one inside a fence",
      input: lines("```js", "a();", "", "  ", "", "b();", "```"),
      output: lines("```js", "a();", "", "b();", "```"),
      changes: { emptyLines: 2 },
    },
    {
      name: "blank lines at the start and the end go, the final line break stays",
      input: "\n\n正文\n\n\n",
      output: "正文\n",
      changes: { emptyLines: 4 },
    },
    {
      name: "a colour-and-bold span keeps only the colour",
      input: '<span style="color: #ff0000; font-weight: bold">重点</span>',
      output: '<span style="color:#ff0000">重点</span>',
      changes: { spanStyle: 1 },
      warnings: { nonStandardHtmlStyle: 1 },
    },
    {
      name: "a span with nothing allowed left is replaced by its text; other attributes stay",
      input: "前<span class='a' style='font-family: Arial'>字</span>后 <span id=x style='background-color:#FFF;'>底</span>",
      output: "前字后 <span id=x style='background-color:#FFF'>底</span>",
      changes: { spanStyle: 2 },
      warnings: { nonStandardHtmlStyle: 1 },
    },
    {
      name: "empty spans go, inner ones first",
      input: "甲<span> </span>乙<span style=\"color:#000\"><span></span></span>",
      output: "甲乙",
      changes: { emptySpan: 3 },
    },
    {
      name: "font-sized spans become headings by size",
      input: lines('<span style="font-size: 24px">**总览**</span>', "", "<span style='FONT-SIZE:16.5px'>细节</span>"),
      output: lines("#### 总览", "", "#### 细节"),
      changes: { spanStyle: 2, headingSyntax: 3, headingHierarchy: 2 },
    },
    {
      name: "white space, br lines and long separators",
      input: lines("甲  ", " \t ", "<BR />", "* * * *", "---", "____"),
      output: lines("甲", "", "---", "---", "---"),
      changes: { trailingWhitespace: 1, blankWhitespace: 1, br: 1, separator: 2, emptyLines: 1 },
    },
    {
      name: "HTML, bold and label headings",
      input: lines('<h2 class="t">**概述**</h2>', "", "**要点**", "", "注意事项：", "", "正文"),
      output: lines("### 概述", "", "#### 要点", "", "#### 注意事项", "", "正文"),
      changes: { htmlHeading: 1, headingSyntax: 2, headingHierarchy: 3 },
    },
    {
      name: "bold code labels and two bold parts are no headings",
      input: lines("**JSON**", "", "**a** 和 **b**", "", "**max_size**"),
      output: lines("**JSON**", "", "**a** 和 **b**", "", "**max_size**"),
    },
    {
      name: "complex HTML is reported and left alone",
      input: '<div class="box">内容</div>',
      output: '<div class="box">内容</div>',
      warnings: { complexHtml: 1 },
    },
    {
      name: "a tree goes into a text fence",
      input: lines("目录结构", "├── src", "└── web"),
      output: lines("目录结构", "```text", "├── src", "└── web", "```"),
      changes: { structureFence: 1 },
    },
    {
      name: "key/value lines go into a yaml fence; a single pair does not",
      input: lines("host=localhost port=8080", "", "mode=dark"),
      output: lines("```yaml", "host=localhost port=8080", "```", "", "mode=dark"),
      changes: { structureFence: 1 },
    },
    {
      name: "JSON goes into a json fence, closing brace included",
      input: lines("配置", "", "{", '  "a": 1,', '  "b": [1, 2]', "}"),
      output: lines("配置", "", "```json", "{", '  "a": 1,', '  "b": [1, 2]', "}", "```"),
      changes: { structureFence: 1 },
    },
    {
      name: "links, link references and HTML attribute lines are not structure",
      input: lines("[文档](https://example.com)", "[1]: https://example.com/a", "[2]: https://example.com/b", "", "<img", '  alt="x"', '  src="y">'),
      output: lines("[文档](https://example.com)", "[1]: https://example.com/a", "[2]: https://example.com/b", "", "<img", '  alt="x"', '  src="y">'),
    },
    {
      name: "front matter is never touched",
      input: lines("---", "title:  x  ", "###### h", "", "", "", "---", "正文"),
      output: lines("---", "title:  x  ", "###### h", "", "---", "正文"),
      changes: { emptyLines: 2 },
    },
  ];

  it.each(cases)("$name", ({ input, output, changes = {}, warnings = {} }) => {
    const result = normalizeMarkdown(input);
    expect(result.markdown).toBe(output);
    expect(result.changed).toBe(output !== input);
    expect(counts(result.changes)).toEqual(changes);
    expect(counts(result.warnings)).toEqual(warnings);
    expect(normalizeMarkdown(result.markdown).markdown).toBe(output);
  });

  it("should list changes in the order first counted, with their descriptions", () => {
    const result = normalizeMarkdown("甲  \r\n\r\n\r\n\r\n###### 乙\r\n<span style='color:red'>丙</span>");
    expect(result.changes).toEqual([
      { type: "lineEnding", count: 1, description: "统一换行格式" },
      { type: "trailingWhitespace", count: 1, description: "删除行尾多余空格" },
      { type: "headingLevel", count: 1, description: "标题层级压缩为 Quillora 四档标题" },
      { type: "spanStyle", count: 1, description: "清理 span 中非 Quillora 标准样式" },
      { type: "headingHierarchy", count: 1, description: "按正文结构压缩标题层级" },
      { type: "emptyLines", count: 2, description: "连续空行压缩" },
    ]);
    expect(result.warnings).toEqual([
      { type: "nonStandardHtmlStyle", count: 1, description: "发现非标准 HTML 样式，已按 Quillora 白名单处理" },
    ]);
  });

  it("should handle an empty text", () => {
    expect(normalizeMarkdown("")).toEqual({ markdown: "", changed: false, changes: [], warnings: [] });
  });
});

describe("clean-up helpers", () => {
  it.each([
    ["## 标题 ##", "标题", true],
    ["***重点***", "重点", true],
    ["# __~~旧~~__", "旧", true],
    ["C#", "C#", false],
    ["*a* 与 *b*", "*a* 与 *b*", false],
    ["  普通  ", "普通", false],
  ])("cleanHeadingText(%j) is %j", (input, text, changed) => {
    expect(cleanHeadingText(input)).toEqual({ text, changed });
  });

  it.each([
    ["font-size: 24px", 1],
    ["color:#000; font-size:20.5PX", 2],
    ["font-size:16px", 3],
    ["font-size:13px", 4],
    ["font-size:12px", 6],
    ["font-size:2em", undefined],
  ])("fontSizeHeadingLevel(%j) is %j", (style, level) => {
    expect(fontSizeHeadingLevel(style)).toBe(level);
  });

  it.each([
    [[2, 3, 3, 2, 3, 3], [1, 0, 0, 1, 0, 0]],
    [[1, 2, 3, 3, 2, 3, 3], [2, 1, 0, 0, 1, 0, 0]],
    [[1, 2, 3, 4, 4, 3, 4, 4, 2, 3, 4, 4, 3, 4, 4], [3, 2, 1, 0, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0]],
    [[6, 6, 6], [0, 0, 0]],
    // Children share the raw level of the first heading below: here only the "3".
    [[1, 3, 2, 2], [0, 0, 0, 0]],
  ])("headingDepthScores(%j) is %j", (rawLevels, scores) => {
    expect(headingDepthScores(rawLevels)).toEqual(scores);
  });

  it.each([
    ["```python", ["说明"], true],
    ["```text", ["[1, 2]"], true],
    ["```text", ["", "  "], false],
    ["```md", ["import x from 'y'"], true],
    ["```", ["$ npm install"], true],
    ["```", ["SELECT name", "FROM t"], true],
    ["```", ["a/b (c) [d]", "x = <y>", "纯文字"], true],
    ["```", ["Install the package and run it."], false],
  ])("isRealCodeFence(%j, %j) is %j", (opening, inner, real) => {
    expect(isRealCodeFence(opening, inner)).toBe(real);
  });

  it.each([
    ["| a | b |", undefined],
    ["src/a.ts | 12 | 3 KB | ok", "text"],
    ['[{"a": 1}]', "json"],
    ['"name": "x",', "json"],
    ["name:quillora", "yaml"],
    ["https://example.com", undefined],
    ["[链接](https://example.com)", undefined],
    ["普通一句话。", undefined],
  ])("structureLineType(%j) is %j", (line, type) => {
    expect(structureLineType(line)).toBe(type);
  });
});

// A backtracking pattern would take minutes here; the generous limit only keeps a loaded machine from failing.
describe("normalizeMarkdown on pathological input", { timeout: 120_000 }, () => {
  const megabyte = 1 << 20;
  const shapes: [string, string][] = [
    ["stars and underscores", "*_".repeat(megabyte / 2)],
    ["bold-looking lines", `${"**".repeat(megabyte / 4)}x${"*".repeat(megabyte / 4)}`],
    ["a long line of bars", "|".repeat(megabyte)],
    ["many table-like lines", "a | b | c | d\n".repeat(megabyte / 14)],
    ["deep hash runs", `${"#".repeat(megabyte / 2)} x\n${"####### ".repeat(megabyte / 16)}`],
    ["inner blanks", `a${" ".repeat(megabyte)}b`],
    ["unbalanced spans", "<span style='color:#000'>".repeat(megabyte / 25)],
    ["nested spans", `${"<span>".repeat(megabyte / 26)}x${"</span>".repeat(megabyte / 26)}`],
  ];

  it.each(shapes)("should clean %s of 1 MB and leave the result stable", (_, input) => {
    const result = normalizeMarkdown(input);
    expect(normalizeMarkdown(result.markdown).markdown).toBe(result.markdown);
  });
});
