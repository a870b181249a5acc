import { describe, expect, it } from "vitest";
import type { FileTreeNode } from "../src/data/records";
import { orderTreeNodes, viewableFileCounts, visibleTreeRows } from "../src/views/sidebar/treeRows";

const file = (name: string, pinned = false): FileTreeNode => ({
  id: `/r/${name}`,
  name,
  path: `/r/${name}`,
  kind: "file",
  extension: name.split(".").pop() ?? null,
  children: null,
  updatedAt: null,
  createdAt: null,
  size: null,
  pinned,
});
const folder = (name: string, children: FileTreeNode[] = []): FileTreeNode => ({
  ...file(name),
  kind: "directory",
  extension: null,
  children,
});

describe("folder tree ordering", () => {
  it("should put folders first, then pinned files, then names, and drop unlisted files", () => {
    const level = [file("a.md"), file("c.png"), folder("b"), file("z.md", true), file("d.zip"), folder("a")];
    expect(orderTreeNodes(level).map((node) => node.name)).toEqual(["a", "b", "z.md", "a.md", "c.png"]);
  });

  it("should order Chinese names by Chinese collation", () => {
    expect(orderTreeNodes([folder("周报"), folder("笔记"), folder("阿里")]).map((node) => node.name)).toEqual([
      "阿里",
      "笔记",
      "周报",
    ]);
  });
});

describe("tree rows and counts", () => {
  const tree = [folder("docs", [file("x.md"), folder("deep", [file("y.txt"), file("skip.zip")])]), file("top.md")];

  it("should count viewable files at every depth", () => {
    const counts = viewableFileCounts(tree);
    expect(counts.total).toBe(3);
    expect(counts.byDirectory.get("/r/docs")).toBe(2);
    expect(counts.byDirectory.get("/r/deep")).toBe(1);
  });

  it("should list expanded folders' children one level deeper", () => {
    const rows = visibleTreeRows(tree, new Set(["/r/docs"]));
    expect(rows.map((row) => [row.node.name, row.depth])).toEqual([
      ["docs", 0],
      ["deep", 1],
      ["x.md", 1],
      ["top.md", 0],
    ]);
  });
});
