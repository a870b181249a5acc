import { afterEach, describe, expect, it, vi } from "vitest";
import { commandClient } from "../src/data/commandClient";
import type { FileTreeNode } from "../src/data/records";
import { previewLines, searchTokens } from "../src/data/sampleAnswers";
import { makeSampleRootFolder, putSampleContent, sampleContents, sampleFileMeta, sampleRootFolders } from "../src/data/sampleWorkspace";
import { resetDataStores } from "../src/data/storeReset";

afterEach(() => {
  resetDataStores();
  vi.useRealTimers();
});

const notesRoot = "/Users/demo/Documents/Quillora Notes";
const welcomePath = `${notesRoot}/Inbox/欢迎使用 Quillora.md`;

describe("the sample workspace", () => {
  const shape = (nodes: FileTreeNode[] | null): unknown[] =>
    (nodes ?? []).map((node) => (node.children ? [node.id, shape(node.children)] : node.id));

  it("should hold the two roots with their nodes in order", () => {
    expect(sampleRootFolders.map((root) => [root.id, root.name, root.path, root.order, root.pinned])).toEqual([
      ["root-notes", "Quillora Notes", notesRoot, 0, true],
      ["root-work", "工作手记", "/Users/demo/Work/工作手记", 1, null],
    ]);
    expect(shape(sampleRootFolders[0].tree)).toEqual([
      ["dir-inbox", ["file-welcome", "file-ideas"]],
      ["dir-projects", [["dir-quillora", ["file-roadmap", "file-config", "file-component"]], "file-brief"]],
      ["dir-assets", ["file-cover", "file-hidden"]],
      "file-readme",
    ]);
    expect(shape(sampleRootFolders[1].tree)).toEqual([["dir-weekly", ["file-week25", "file-week24"]], "file-api", "file-script"]);
  });

  it("should keep the metadata by path, none for the archive", () => {
    expect(sampleFileMeta[welcomePath]).toEqual({ createdAt: "2026-06-19T04:21:00.000Z", updatedAt: "2026-06-23T08:36:00.000Z", size: 2470 });
    expect(sampleFileMeta[`${notesRoot}/Assets/archive.zip`]).toBeUndefined();
  });

  it("should generate the cover picture as an SVG data URL", () => {
    const cover = sampleContents["file-cover"];
    expect(cover.startsWith("data:image/svg+xml;charset=UTF-8,")).toBe(true);
    const svg = decodeURIComponent(cover.slice(cover.indexOf(",") + 1));
    expect(svg).toContain('width="1200" height="760"');
    expect(svg).toContain('rx="36"');
    expect(svg).toContain('stop-color="#d7c5a5"');
    expect(new DOMParser().parseFromString(svg, "image/svg+xml").querySelector("parsererror")).toBeNull();
  });

  it("should make a new root on the desktop with one untitled note", () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_750_000_000_000);
    const root = makeSampleRootFolder(3);
    expect(root).toMatchObject({ id: "root-mock-1750000000000", name: "新建资料夹 3", path: "/Users/demo/Desktop/新建资料夹 3", order: 13 });
    expect(root.tree).toEqual([
      expect.objectContaining({ id: "root-mock-1750000000000-note", name: "未命名笔记.md", path: "/Users/demo/Desktop/新建资料夹 3/未命名笔记.md", kind: "file", extension: "md" }),
    ]);
  });
});

describe("browser-mode previews", () => {
  it.each([
    ["an image", `${notesRoot}/Assets/cover.svg`, undefined, "cover.svg", "图片文件"],
    ["a file without text", "/Users/demo/Desktop/空白.MD", undefined, "空白", "暂无预览"],
    ["a sample note by path", welcomePath, undefined, "欢迎使用 Quillora", expect.stringContaining(" · ")],
    ["a text by id", "/x/y.md", "note-1", "标题", "第一行"],
  ])("%s", async (_name, path, fileId, title, summary) => {
    putSampleContent("note-1", "# 标题\n\n第一行");
    expect(await commandClient.readFilePreview(path, 4096, 2, fileId)).toMatchObject({ path, title, summary });
  });

  it.each([
    ["headings, tasks, bullets and quotes", "## 标题\n- [x] 已完成\n* 条目\n> 引用\n**粗体** `代码`", ["标题", "已完成", "条目", "引用", "粗体 代码"]],
    ["code fences and markup", "开头\n```js\nlet a = 1;\n```\n<script>x()</script>结尾<br>下一行", ["开头", "结尾", "下一行"]],
    ["links, images and entities", "看 [文档](http://a) ![图](b.png) <img src=c> &lt;tag&gt; &amp;", ["看 文档    [图片]  <tag> &"]],
    ["inline elements keep their text", '<p><a href="x">链接</a><span class="k">高亮</span></p>', ["链接高亮"]],
  ])("previewLines: %s", (_name, text, lines) => {
    expect(previewLines(text)).toEqual(lines);
  });
});

describe("browser-mode chunks", () => {
  it.each([
    ["the start", 0, 4, { startByte: 0, endByte: 4, text: "0123", eof: false }],
    ["the end", 8, 4, { startByte: 8, endByte: 10, text: "89", eof: true }],
    ["past the end", 50, 4, { startByte: 10, endByte: 10, text: "", eof: true }],
    ["a negative start", -5, 3, { startByte: 0, endByte: 3, text: "012", eof: false }],
  ])("%s", async (_name, start, max, expected) => {
    putSampleContent("/w/digits.txt", "0123456789");
    expect(await commandClient.readFileChunk("/w/digits.txt", start, max)).toMatchObject({ ...expected, sizeBytes: 10 });
  });
});

describe("browser-mode search", () => {
  it.each([
    ["plain words", "alpha beta", ["alpha", "beta"]],
    ["one word", "file_name.md", ["file_name.md"]],
    ["a run of Chinese", "周报", ["周", "报"]],
  ])("searchTokens: %s", (_name, query, tokens) => {
    expect(searchTokens(query)).toEqual(tokens);
  });

  it("should find an exact hit with its place, and all tokens apart", async () => {
    putSampleContent("/w/a.md", "第一行\n  计划 Plan 与 plan\n");
    putSampleContent("/w/b.md", "beta 在前\nalpha 在后 beta");
    putSampleContent("/w/c.md", "无关");
    const results = await commandClient.searchWorkspace(["/w/c.md", "/w/a.md", "/w/b.md"], " PLAN ");
    expect(results).toEqual([
      { path: "/w/a.md", name: "a.md", parentPath: "/w", extension: "md", matchType: "exact", matchCount: 2, firstMatchLine: 2, firstMatchColumn: 6, firstMatchByte: 9, snippet: "计划 Plan 与 plan", updatedAt: null },
    ]);
    const tokens = await commandClient.searchWorkspace(["/w/b.md"], "alpha beta");
    expect(tokens[0]).toMatchObject({ matchType: "all_tokens", matchCount: 1, firstMatchByte: 0, firstMatchLine: 1, firstMatchColumn: 1 });
  });

  it("should cut a long line around the hit", async () => {
    putSampleContent("/w/long.md", `${"甲".repeat(100)}目标${"乙".repeat(100)}`);
    const [hit] = await commandClient.searchWorkspace(["/w/long.md"], "目标");
    expect(hit.snippet).toBe(`${"甲".repeat(42)}目标${"乙".repeat(72)}`);
  });

  it("should find the sample notes by their paths", async () => {
    const [found] = await commandClient.searchWorkspace([welcomePath], "高亮颜色");
    expect(found).toMatchObject({ path: welcomePath, matchType: "exact" });
  });
});

describe("browser-mode answers of the other commands", () => {
  it("should make nodes, names and trash records without touching anything", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 23, 9, 0));
    expect(await commandClient.createFile("/w", "")).toMatchObject({ id: "/w/新建笔记.md", name: "新建笔记.md", extension: "md", kind: "file" });
    expect(await commandClient.createFile("/w", "data.JSON")).toMatchObject({ name: "data.JSON", extension: "json" });
    expect(await commandClient.createUniqueMarkdownFile("/w")).toMatchObject({ name: "2026年06月23日星期二.md", path: "/w/2026年06月23日星期二.md" });
    expect(await commandClient.createChildFolder("/w", "新建文件夹")).toMatchObject({ id: "/w/新建文件夹", kind: "directory", children: [] });
    expect(await commandClient.duplicateFile("/w/.env")).toMatchObject({ name: ".env 副本", path: "/w/.env 副本" });
    expect(await commandClient.duplicateFile("/w/a.md")).toMatchObject({ name: "a 副本.md", extension: "md" });
    expect(await commandClient.renamePath("/w/sub/a.md", "b.md")).toBe("/w/sub/b.md");
    expect(await commandClient.moveToRecentlyDeleted("/w/sub/a.md", "/w")).toMatchObject({
      id: `trash-${Date.now()}`, name: "a.md", kind: "file", originalPath: "/w/sub/a.md", trashPath: "/w/.quillora-trash/a.md",
    });
    expect(await commandClient.readDirectoryTree("root-work")).toBe(sampleRootFolders[1].tree);
    expect(await commandClient.readDirectoryTree("/nowhere")).toEqual([]);
    expect(await commandClient.deleteEmptyFileIfExists("/w/a.md")).toBe(true);
    expect(await commandClient.listRecentlyDeleted(["/w"])).toEqual([]);
    await expect(commandClient.restoreDeletedFile("trash-1", "/w")).rejects.toBe("Mock restore is handled by recentlyDeletedStore");
    expect(await commandClient.writeTextFile("/w/a.md", "x")).toMatchObject({ ok: true });
    expect(commandClient.wasRecentlyWritten("/w/a.md")).toBe(true);
  });

  it("should open links in a new tab without an opener", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await commandClient.openExternalUrl("https://example.com");
    expect(open).toHaveBeenCalledWith("https://example.com", "_blank", "noopener,noreferrer");
  });
});
