import { describe, expect, it } from "vitest";
import { deletedItemSummary, resolveDeletedItemRoot } from "../src/views/recentlyDeleted/deletedItems";

const roots = [
  { id: "notes", path: "/Users/demo/Notes" },
  { id: "notes2", path: "/Users/demo/Notes2" },
];

describe("resolveDeletedItemRoot", () => {
  it.each([
    ["a host record from the second of two similar roots", { originalPath: "/Users/demo/Notes2/a.md", trashPath: "" }, "notes2"],
    ["the root id before the path", { originalRootFolderId: "notes2", originalPath: "/Users/demo/Notes/a.md", trashPath: "" }, "notes2"],
    ["the trash folder when the old path is elsewhere", { originalPath: "/x/a.md", trashPath: "/Users/demo/Notes/.quillora-trash/a.md" }, "notes"],
    ["no root at all", { originalPath: "/gone/a.md", trashPath: "/gone/.quillora-trash/a.md" }, null],
  ])("should resolve %s", (_, item, rootId) => {
    expect(resolveDeletedItemRoot(item, roots)?.id ?? null).toBe(rootId);
  });
});

describe("deletedItemSummary", () => {
  it.each([
    ["# 标题\n\n第一段\n第二段\n第三段", "第一段 · 第二段"],
    ["# 标题\n- [ ] 任务\n> 引用", "任务 · 引用"],
    ["# 只有标题", "只有标题"],
    ["# 标题\n```\ncode\n```\n正文", "正文"],
    ["", "暂无内容"],
    [undefined, "暂无内容"],
  ])("should sum up %j as %j", (text, summary) => {
    expect(deletedItemSummary(text)).toBe(summary);
  });
});
