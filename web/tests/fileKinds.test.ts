import { afterEach, describe, expect, it, vi } from "vitest";
import { fileExtension, fileKindOf, flattenFileTree, isEditableFile, isViewableFile } from "../src/data/fileKinds";
import {
  abbreviateHomePath,
  dateNoteName,
  duplicateName,
  formatDateTime,
  makeLocalId,
  newNoteExtension,
  newNoteFileName,
  renameTargetName,
  uniqueDateNoteName,
} from "../src/data/fileNaming";
import { sampleRootFolders } from "../src/data/sampleWorkspace";

afterEach(() => vi.useRealTimers());

describe("file kinds", () => {
  it.each([
    ["README.MD", "markdown", true, true],
    ["photo.JPG", "image", true, false],
    ["archive.zip", "text", false, false],
    ["config.yml", "code", true, true],
    ["main.rs", "code", true, false],
    ["notes.txt", "text", true, true],
    ["page.htm", "html", true, true],
    ["data.json", "json", true, true],
    ["Makefile", "text", false, false],
  ])("%s is %s, viewable %s, editable %s", (name, kind, viewable, editable) => {
    expect(fileKindOf(fileExtension(name))).toBe(kind);
    expect(isViewableFile(name)).toBe(viewable);
    expect(isEditableFile(name)).toBe(editable);
  });

  it.each([
    ["notes.tar.gz", "gz"],
    [".gitignore", "gitignore"],
    ["memo.", ""],
    ["Makefile", ""],
  ])("fileExtension(%s) is %j", (name, extension) => {
    expect(fileExtension(name)).toBe(extension);
  });
});

describe("flattening a tree", () => {
  it("should list the viewable files depth first with their folders and the sample metadata", () => {
    const [notes] = sampleRootFolders;
    const entries = flattenFileTree(notes.tree!, notes.path, notes.id);
    expect(entries.map((entry) => entry.id)).toEqual(["file-welcome", "file-ideas", "file-roadmap", "file-config", "file-component", "file-brief", "file-cover", "file-readme"]);
    expect(entries[0]).toMatchObject({
      rootFolderId: "root-notes",
      relativePath: "Inbox/欢迎使用 Quillora.md",
      extension: "md",
      kind: "markdown",
      editable: true,
      parentFolderName: "Inbox",
      parentFolderPath: `${notes.path}/Inbox`,
      updatedAt: "2026-06-23T08:36:00.000Z",
      size: 2470,
    });
    expect(entries[4]).toMatchObject({ kind: "code", editable: false, parentFolderName: "Quillora" });
    expect(entries.at(-1)).toMatchObject({ parentFolderName: "Quillora Notes", parentFolderPath: notes.path, relativePath: "README.md" });
  });
});

describe("naming", () => {
  const tuesday = new Date(2026, 5, 23, 9, 30);

  it("should name a dated note in local time", () => {
    expect(dateNoteName(tuesday)).toBe("2026年06月23日星期二");
    expect(dateNoteName(new Date(2026, 0, 4))).toBe("2026年01月04日星期日");
  });

  it.each([
    ["no siblings", [], "2026年06月23日星期二.md"],
    ["the plain and the first numbered name taken", ["2026年06月23日星期二.md", "2026年06月23日星期二-1.md"], "2026年06月23日星期二-2.md"],
    ["a folder of the plain name", ["2026年06月23日星期二"], "2026年06月23日星期二-1.md"],
  ])("uniqueDateNoteName with %s", (_name, siblings, expected) => {
    vi.useFakeTimers();
    vi.setSystemTime(tuesday);
    expect(uniqueDateNoteName(siblings.map((name) => ({ name })))).toBe(expected);
  });

  it("should fall back to the time when every numbered name is taken", () => {
    vi.useFakeTimers();
    vi.setSystemTime(tuesday);
    const base = "2026年06月23日星期二";
    const taken = [`${base}.md`, ...Array.from({ length: 9999 }, (_, n) => `${base}-${n + 1}.md`)];
    expect(uniqueDateNoteName(taken.map((name) => ({ name })))).toBe(`${base}-${tuesday.getTime()}.md`);
  });

  it.each([
    ["  计划  ", "计划.md"],
    ["data.json", "data.json"],
    ["   ", "2026年06月23日星期二.md"],
  ])("newNoteFileName(%j) is %s", (typed, expected) => {
    vi.useFakeTimers();
    vi.setSystemTime(tuesday);
    expect(newNoteFileName(typed)).toBe(expected);
  });

  it.each([
    ["計劃.MD", "md"],
    ["", "md"],
    ["memo.", "md"],
  ])("the new note %j records the extension %s", (name, extension) => {
    expect(newNoteExtension(name)).toBe(extension);
  });

  it.each([
    ["notes.md", "plan", "plan.md"],
    ["notes.md", "plan.txt", "plan.txt"],
    ["notes.md", "   ", "notes.md"],
    ["Makefile", "build", "build"],
    ["a.tar.gz", " b ", "b.gz"],
  ])("renaming %s with %j gives %s", (oldName, typed, expected) => {
    expect(renameTargetName(oldName, typed)).toBe(expected);
  });

  it.each([
    ["a.md", ["a 副本.md"], "a 副本 2.md"],
    ["a.md", ["a 副本.md", "a 副本 2.md"], "a 副本 3.md"],
    [".env", [], ".env 副本"],
    ["Makefile", [], "Makefile 副本"],
  ])("duplicating %s beside %j gives %s", (name, siblings, expected) => {
    expect(duplicateName(name, siblings)).toBe(expected);
  });

  it("should make local ids from the prefix, the time and a number up to 1000", () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_750_000_000_000);
    vi.spyOn(Math, "random").mockReturnValue(0.9996);
    expect(makeLocalId("file-new")).toBe("file-new-1750000000000-1000");
  });
});

describe("display helpers", () => {
  it("should format a time in local time, and nothing for no time", () => {
    const local = new Date(2026, 5, 3, 7, 5).toISOString();
    expect(formatDateTime(local)).toBe("2026年06月03日 07:05");
    expect(formatDateTime("")).toBe("");
    expect(formatDateTime(null)).toBe("");
  });

  it.each([
    ["/Users/demo/Work/工作手记", "~/Work/工作手记"],
    ["/Volumes/Users/x", "/Volumes/Users/x"],
    ["/home/demo/notes", "~/notes"],
    ["/home/demo", "~"],
    ["/homework/demo/notes", "/homework/demo/notes"],
    ["/mnt/home/demo/notes", "/mnt/home/demo/notes"],
  ])("abbreviateHomePath(%s) is %s", (path, expected) => {
    expect(abbreviateHomePath(path)).toBe(expected);
  });
});
