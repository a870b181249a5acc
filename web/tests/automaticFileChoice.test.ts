import { describe, expect, it } from "vitest";
import type { FileTreeNode } from "../src/data/records";
import type { WorkspaceFolder } from "../src/data/workspaceTree";
import { chooseFile } from "../src/views/common/automaticFileChoice";

const node = (path: string, children?: FileTreeNode[]): FileTreeNode => ({
  id: path,
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  kind: children ? "directory" : "file",
  extension: null,
  children: children ?? null,
  updatedAt: null,
  createdAt: null,
  size: null,
  pinned: null,
});

const root: WorkspaceFolder = {
  id: "/w",
  name: "w",
  path: "/w",
  order: 0,
  pinned: null,
  hidden: null,
  lastOpenedAt: null,
  loadError: null,
  tree: [node("/w/photo.png"), node("/w/top.md"), node("/w/sub", [node("/w/sub/deep.md")]), node("/w/empty", [])],
};
const nestedOnly: WorkspaceFolder = { ...root, id: "/v", name: "v", path: "/v", order: 1, tree: [node("/v/a", [node("/v/a/n.md")])] };
const folders = [root, nestedOnly];

describe("automatic file choice", () => {
  it.each([
    ["the folder's first editable file", "/w", null, null, { kind: "open", id: "/w/top.md" }],
    ["the saved file on the first run, wherever it lies", "/w", null, "/w/sub/deep.md", { kind: "open", id: "/w/sub/deep.md" }],
    ["the first editable file when the saved one is gone", "/w", null, "/w/gone.md", { kind: "open", id: "/w/top.md" }],
    ["a deeper file of the selected folder stays open", "/w", "/w/sub/deep.md", null, { kind: "keep" }],
    ["a file outside the selected folder is replaced", "/w/sub", "/w/top.md", null, { kind: "open", id: "/w/sub/deep.md" }],
    ["a folder without files closes the file", "/w/empty", "/w/top.md", null, { kind: "close" }],
    ["every file counts for all files", "all", "/w/photo.png", null, { kind: "keep" }],
    ["a root with notes only in subfolders opens the first, shown in its folder", "/v", null, null, { kind: "open", id: "/v/a/n.md", showFolder: true }],
  ])("should choose %s", (_, folderId, activeId, savedPath, expected) => {
    const choice = chooseFile(folders, folderId, activeId, savedPath);
    expect(choice.kind === "open" ? { kind: "open", id: choice.file.id, showFolder: choice.showFolder } : choice).toEqual(expected);
  });
});
