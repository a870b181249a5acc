import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it } from "vitest";
import { findQueryRanges } from "../src/editor/PlainTextMirror";
import { MarkdownReadonlyView } from "../src/editor/MarkdownReadonlyView";
import { renderInlineMarkdown } from "../src/editor/renderInlineMarkdown";
import { installFakeHost, removeFakeHost } from "./support/fakeHost";

const inline = (text: string) => renderToStaticMarkup(<>{renderInlineMarkdown(text)}</>);
const view = (markdown: string) => renderToStaticMarkup(<MarkdownReadonlyView markdown={markdown} />);

describe("inline Markdown of the read-only view", () => {
  it.each([
    ["a web link opens in a new window", "[站点](https://x.cn)", '<a href="https://x.cn" target="_blank" rel="noreferrer">站点</a>'],
    ["a mail link", "[信](mailto:a@b.cn)", '<a href="mailto:a@b.cn" target="_blank" rel="noreferrer">信</a>'],
    ["an ftp link stays literal", "[f](ftp://x)", "[f](ftp://x)"],
    ["a javascript link stays literal", "[x](javascript:alert(1))", "[x](javascript:alert(1))"],
    ["forms nest", "**粗 ~~删~~** *斜*", "<strong>粗 <del>删</del></strong> <em>斜</em>"],
    ["inline code keeps its text", "`**a**`", "<code>**a**</code>"],
    ["a leading highlight span", '<span style="color:#6c4a05;background-color:#f7d56b">重点</span>', '<span style="background-color:#f7d56b;color:#6c4a05">重点</span>'],
    ["a span after text stays literal", 'a <span style="background-color:#f7d56b">b</span>', 'a &lt;span style=&quot;background-color:#f7d56b&quot;&gt;b&lt;/span&gt;'],
    ["a url() background is dropped", '<span style="background-color:url(x)">b</span>', "<span>b</span>"],
    ["br tags become line breaks", "a<br/>b<BR>c", "a<br/>b<br/>c"],
    ["HTML is text", '<img src=x onerror="alert(1)">', "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"],
  ])("%s", (_name, text, html) => {
    expect(inline(text)).toBe(html);
  });
});

describe("the read-only Markdown view", () => {
  it("marks each block with its text and ticks only x task items", () => {
    const html = view("# 标题\n\n- [x] 完成\n- 普通");
    expect(html).toContain('<h1 data-qx-readonly-block="true" data-qx-text="标题">标题</h1>');
    expect(html).toContain('<ul data-qx-readonly-block="true" data-qx-text="完成 普通" class="contains-task-list">');
    expect(html).toContain('<li class="task-list-item"><input type="checkbox" disabled="" readonly="" checked=""/>完成</li>');
    expect(html).toContain('<li class="task-list-item"><input type="checkbox" disabled="" readonly=""/>普通</li>');
  });

  it("numbers a mixed list when any line is numbered", () => {
    expect(view("1. a\n- b\n- c")).toMatch(/^<div class="markdown-rendered-viewer"><ol [^>]*><li>a<\/li><li>b<\/li><li>c<\/li><\/ol><\/div>$/);
  });

  it("runs an unclosed fence to the end as code", () => {
    expect(view("x\n```js\nlet a;\n\n# no heading")).toContain('<pre data-qx-readonly-block="true" data-qx-text="let a;\n\n# no heading" data-language="js"><code>let a;\n\n# no heading</code></pre>');
  });

  it("shows lines of a paragraph with breaks and an empty text as 暂无内容", () => {
    expect(view("a\nb\n> q")).toContain('<p data-qx-readonly-block="true" data-qx-text="a b">a<br/>b</p><blockquote');
    expect(view("")).toBe('<div class="markdown-rendered-viewer"><p>暂无内容</p></div>');
  });
});

describe("pictures and comments in the read-only view", () => {
  afterEach(removeFakeHost);
  const note = (markdown: string) => renderToStaticMarkup(<MarkdownReadonlyView markdown={markdown} notePath="/ws/notes/a.md" />);

  it.each([
    ["a relative path resolves from the note's folder", "![架构图](./img/arch.png)", '<img class="readonly-image" src="/api/image?path=%2Fws%2Fnotes%2Fimg%2Farch.png" alt="架构图"/>'],
    ["a parent folder and escapes", "![](../a%20b.png)", '<img class="readonly-image" src="/api/image?path=%2Fws%2Fa%20b.png" alt=""/>'],
    ["an absolute path with a title", '![x](/ws/x.svg "标题")', '<img class="readonly-image" src="/api/image?path=%2Fws%2Fx.svg" alt="x"/>'],
    ["a web image as written", "![w](https://x.cn/a.png)", '<img class="readonly-image" src="https://x.cn/a.png" alt="w"/>'],
    ["a script address shows the alt text", "![坏](javascript:alert(1))", '<span class="readonly-image-alt">坏</span>'],
  ])("%s", (_name, markdown, html) => {
    installFakeHost();
    expect(note(markdown)).toContain(html);
  });

  it("shows the alt text of a local picture when there is no host to load it from", () => {
    expect(note("![架构图](./img/arch.png)")).toContain('<span class="readonly-image-alt">架构图</span>');
  });

  it("hides HTML comments, whole lines, inline and across lines, and keeps what follows them", () => {
    const html = note("<!--introduced_in=v0.10.0-->\n# 标题\n正文<!-- 注 -->尾\n<!--\n多行\n-->后文\n\n`<!-- 代码 -->`");
    expect(html).not.toContain("introduced_in");
    expect(html).not.toContain("注");
    expect(html).not.toContain("多行");
    expect(html).toContain(">标题</h1>");
    expect(html).toContain(">正文尾</p>");
    expect(html).toContain(">后文</p>");
    expect(html).toContain("<code>&lt;!-- 代码 --&gt;</code>");
  });
});

describe("find marks of the plain-text editor", () => {
  it.each([
    ["ABab", "ab", 2],
    ["aaa", "aa", 1],
    ["abc", "  ", 0],
  ])("%s with %j marks %i", (text, query, count) => {
    expect(findQueryRanges(text, query)).toHaveLength(count);
  });
});
