import { afterEach, describe, expect, it } from "vitest";
import { commandClient } from "../src/data/commandClient";
import { resetDataStores } from "../src/data/storeReset";
import { appConfigShape, deletedFileShape, fileChunkShape, filePreviewShape, fileTreeNodeShape, recordOf, rootFolderShape, searchResultShape, shapeProblems } from "./support/recordShapes";

afterEach(() => resetDataStores());

const node = { id: "/w/a.md", name: "a.md", path: "/w/a.md", kind: "file", extension: "md", children: null, updatedAt: null, createdAt: null, size: 3, pinned: null };

describe("record shapes", () => {
  it.each([
    ["a fitting node", node, []],
    ["keys out of order", Object.fromEntries([["name", node.name], ...Object.entries(node).filter(([key]) => key !== "name")]), ["answer: keys name,id,path,kind,extension,children,updatedAt,createdAt,size,pinned instead of id,name,path,kind,extension,children,updatedAt,createdAt,size,pinned"]],
    ["a capitalised kind", { ...node, kind: "File" }, ['answer.kind: "File" is not one of file, directory']],
    ["a fractional size", { ...node, size: 1.5 }, ["answer.size: expected integer, got 1.5"]],
    ["a bad child deep down", { ...node, kind: "directory", children: [{ ...node, id: 7 }] }, ["answer.children[0].id: expected string, got 7"]],
  ])("%s", (_name, value, problems) => {
    expect(shapeProblems(value, recordOf(fileTreeNodeShape))).toEqual(problems);
  });

  it("should notice a key left out", () => {
    const { pinned: _left, ...withoutPinned } = node;
    expect(shapeProblems(withoutPinned, recordOf(fileTreeNodeShape))[0]).toMatch(/^answer: keys .*size instead of .*size,pinned$/);
  });
});

describe("browser-mode answers", () => {
  it("should have the shapes of the host's records", async () => {
    const [notes] = (await commandClient.loadAppConfig()).rootFolders;
    const welcome = `${notes.path}/Inbox/欢迎使用 Quillora.md`;
    const answers: Array<[unknown, ReturnType<typeof recordOf>]> = [
      [await commandClient.loadAppConfig(), recordOf(appConfigShape)],
      [await commandClient.selectRootFolder(), recordOf(rootFolderShape)],
      [await commandClient.readFilePreview(welcome), recordOf(filePreviewShape)],
      [await commandClient.readFileChunk(welcome), recordOf(fileChunkShape)],
      [await commandClient.searchWorkspace([welcome], "Quillora"), { listOf: recordOf(searchResultShape) }],
      [await commandClient.createFile(notes.path, "新"), recordOf(fileTreeNodeShape)],
      [await commandClient.createChildFolder(notes.path, "夹"), recordOf(fileTreeNodeShape)],
      [await commandClient.duplicateFile(welcome), recordOf(fileTreeNodeShape)],
      [await commandClient.moveToRecentlyDeleted(welcome, notes.path), recordOf(deletedFileShape)],
    ];
    expect(answers.flatMap(([answer, shape]) => shapeProblems(answer, shape))).toEqual([]);
  });
});
