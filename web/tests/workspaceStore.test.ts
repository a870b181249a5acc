import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { scheduleAutosave } from "../src/data/openDocumentGuard";
import { resetDataStores } from "../src/data/storeReset";
import { findNode, findNodeByPath } from "../src/data/workspaceTree";
import { SETTINGS_UNREADABLE_MESSAGE } from "../src/data/workspaceNodeActions";
import { workspaceStore } from "../src/data/workspaceStore";
import { flushPromises, removeFakeHost } from "./support/fakeHost";
import { installFakeDiskHost, rootRecord, type FakeDiskHost } from "./support/fakeDiskHost";

const workspace = () => workspaceStore.getState();
const rootIds = () => workspace().folders.map((root) => root.id);
const nodeAt = (path: string) => {
  for (const root of workspace().folders) {
    const node = findNodeByPath(root.tree, path);
    if (node) return node;
  }
  return null;
};
const fail = (message: string) => () => {
  throw message;
};
const savedConfigs = (host: FakeDiskHost) =>
  host.calls.filter((call) => call.command === "save_app_config").map((call) => call.args.config as Record<string, unknown>);

// Two roots, /notes with a folder and two notes, /work with one note.
function twoRootHost(settings: FakeDiskHost["settings"] = {}) {
  return installFakeDiskHost(
    ["/notes/", "/notes/inbox/", "/notes/inbox/a.md", "/notes/b.md", "/work/", "/work/w.md"],
    { rootFolders: [rootRecord("/notes", 0), rootRecord("/work", 1)], ...settings },
  );
}

async function startWith(host: FakeDiskHost) {
  resetDataStores();
  await workspace().initialize();
  host.calls.length = 0;
  return host;
}

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
  resetDataStores();
});

describe("loading and saving the workspace", () => {
  it("should drop a stored text once a rescan shows its file changed by another program", async () => {
    const host = await startWith(twoRootHost());
    host.overrides.set("read_text_file", () => "text as read in May");
    await openDocumentStore.getState().loadFileContent("/notes/b.md", "/notes/b.md", "markdown", "2026-05-01T00:00:00+00:00");
    await openDocumentStore.getState().loadFileContent("/work/w.md", "/work/w.md", "markdown", "2026-06-01T00:00:00+00:00");
    await workspace().refreshAllRootFolders();
    expect(Object.keys(openDocumentStore.getState().contents)).toEqual(["/work/w.md"]);
  });

  it("keeps a root whose folder is missing, unavailable, and writes it back with every pin", async () => {
    const host = installFakeDiskHost(["/notes/", "/notes/b.md"], {
      rootFolders: [rootRecord("/gone", 0), rootRecord("/notes", 1)],
      pinnedFilePaths: ["/gone/kept.md"],
      selectedRootFolderId: "root:/notes",
      layoutDensity: "compact",
      lastWorkspaceState: { selectedFilePath: "/notes/b.md" },
    });
    await startWith(host);
    const [gone, notes] = workspace().folders;
    expect(gone).toMatchObject({ id: "root:/gone", tree: [], loadError: "No such file or directory (os error 2)" });
    expect(notes.loadError).toBeNull();
    expect(workspace().activeFolderId).toBe("root:/notes");

    workspace().togglePinnedFile("/notes/b.md");
    await flushPromises();
    expect(savedConfigs(host)).toEqual([
      {
        rootFolders: [
          { ...rootRecord("/gone", 0), tree: null },
          { ...rootRecord("/notes", 1), tree: null },
        ],
        pinnedFilePaths: ["/gone/kept.md", "/notes/b.md"],
        selectedRootFolderId: "root:/notes",
        layoutDensity: "compact",
        lastWorkspaceState: { selectedFilePath: "/notes/b.md" },
      },
    ]);
    expect(nodeAt("/notes/b.md")?.pinned).toBe(true);
  });

  it("saves nothing while the settings could not be read", async () => {
    const host = twoRootHost();
    host.overrides.set("load_app_config", fail("expected value at line 1 column 1"));
    await startWith(host);
    expect(workspace()).toMatchObject({ initialized: false, settingsError: "expected value at line 1 column 1" });

    // Refused, not shown and then lost: the settings would never hold them.
    host.overrides.clear();
    await expect(workspace().addRootFolder(rootRecord("/work"))).rejects.toBe(SETTINGS_UNREADABLE_MESSAGE);
    expect(() => workspace().togglePinnedFile("/notes/b.md")).toThrow();
    await flushPromises();
    expect(host.commands()).not.toContain("save_app_config");
    expect(workspace().folders).toEqual([]);

    await workspace().resetSettings();
    expect(savedConfigs(host)).toEqual([expect.objectContaining({ rootFolders: [], pinnedFilePaths: null })]);
    expect(workspace()).toMatchObject({ initialized: true, settingsError: null });
  });

  it("moves a root that is added again to the end and selects it", async () => {
    const host = await startWith(twoRootHost());
    await workspace().addRootFolder({ ...rootRecord("/notes"), id: "root:again" });
    expect(rootIds()).toEqual(["root:/work", "root:again"]);
    expect(workspace().folders.map((root) => root.order)).toEqual([0, 1]);
    expect(workspace().activeFolderId).toBe("root:again");
    await flushPromises();
    expect(savedConfigs(host).at(-1)?.selectedRootFolderId).toBe("root:again");
  });

  it("keeps a reordered root after the target across a restart", async () => {
    const host = await startWith(
      installFakeDiskHost(["/a/", "/b/", "/c/"], { rootFolders: ["/a", "/b", "/c"].map((path, order) => rootRecord(path, order)) }),
    );
    workspace().reorderFolders("root:/a", "root:/b", "after");
    const orders = () => Object.fromEntries(workspace().folders.map((root) => [root.id, root.order]));
    expect(orders()).toEqual({ "root:/b": 0, "root:/a": 1, "root:/c": 2 });

    workspace().reorderFolders("root:/a", "root:/missing");
    workspace().reorderFolders("root:/missing", "root:/a");
    expect(orders()).toEqual({ "root:/b": 0, "root:/a": 1, "root:/c": 2 });

    await flushPromises();
    await startWith(host);
    expect(orders()).toEqual({ "root:/b": 0, "root:/a": 1, "root:/c": 2 });
  });

  it.each([
    { name: "the selected root selects the first remaining one", remove: ["root:/notes"], selected: "root:/notes", expected: "root:/work" },
    { name: "a folder inside the removed root goes with it", remove: ["root:/notes"], selected: "/notes/inbox", expected: "root:/work" },
    { name: "another root keeps the selection", remove: ["root:/work"], selected: "root:/notes", expected: "root:/notes" },
    { name: "the last root leaves all files", remove: ["root:/notes", "root:/work"], selected: "root:/work", expected: "all" },
  ])("removing $name", async ({ remove, selected, expected }) => {
    await startWith(twoRootHost());
    workspace().selectFolder(selected);
    for (const id of remove) await workspace().removeFolder(id);
    expect(workspace().activeFolderId).toBe(expected);
  });

  it("applies a saved file's time and size without reading the tree", async () => {
    const host = await startWith(twoRootHost());
    window.dispatchEvent(
      new CustomEvent("quillora:file-saved", { detail: { path: "/notes/inbox/a.md", updatedAt: "2026-06-23T09:00:00+00:00", size: 42 } }),
    );
    expect(nodeAt("/notes/inbox/a.md")).toMatchObject({ updatedAt: "2026-06-23T09:00:00+00:00", size: 42 });
    window.dispatchEvent(new CustomEvent("quillora:file-saved", { detail: { path: "/notes/inbox/a.md", size: 7 } }));
    expect(nodeAt("/notes/inbox/a.md")).toMatchObject({ updatedAt: "2026-06-23T09:00:00+00:00", size: 7 });
    expect(host.calls).toEqual([]);
  });

  it("marks a root unavailable when a refresh of all roots cannot read it, and updates the others", async () => {
    const host = await startWith(twoRootHost());
    host.disk.delete("/work");
    host.disk.set("/notes/c.md", "file");
    await expect(workspace().refreshAllRootFolders()).rejects.toBe("No such file or directory (os error 2)");
    expect(nodeAt("/notes/c.md")).not.toBeNull();
    expect(workspace().folders[1]).toMatchObject({ tree: [], loadError: "No such file or directory (os error 2)" });
  });
});

describe("pins", () => {
  it("follow a renamed file and a renamed folder, and survive a restart", async () => {
    const host = await startWith(twoRootHost());
    workspace().togglePinnedFile("/notes/b.md");
    workspace().togglePinnedFile("/notes/inbox/a.md");

    expect(await workspace().renameFile("/notes/b.md", "plan")).toBe("/notes/plan.md");
    await workspace().renameTreeFolder("/notes/inbox", "archive");
    expect(workspace().pinnedFilePaths).toEqual(["/notes/plan.md", "/notes/archive/a.md"]);

    await flushPromises();
    await startWith(host);
    expect(nodeAt("/notes/plan.md")?.pinned).toBe(true);
    expect(nodeAt("/notes/archive/a.md")?.pinned).toBe(true);
    expect(nodeAt("/work/w.md")?.pinned).toBe(false);
  });

  it("leave with a removed folder's files", async () => {
    await startWith(twoRootHost());
    workspace().togglePinnedFile("/notes/inbox/a.md");
    workspace().togglePinnedFile("/work/w.md");
    workspace().selectFolder("/notes/inbox");
    workspace().removeTreeNode("/notes/inbox");
    expect(workspace().pinnedFilePaths).toEqual(["/work/w.md"]);
    expect(nodeAt("/notes/inbox")).toBeNull();
    expect(workspace().activeFolderId).toBe("all");
  });
});

describe("moving into another folder", () => {
  it("takes the pins and the open file with its unsaved words along, and answers the new id", async () => {
    const host = await startWith(twoRootHost());
    workspace().togglePinnedFile("/notes/b.md");
    const document = openDocumentStore.getState();
    document.hydrateContentAsSaved("/notes/b.md", "/notes/b.md", "old");
    document.openFile("/notes/b.md");
    document.updateContent("/notes/b.md", "typed");

    expect(await workspace().moveNode("/notes/b.md", "/notes/inbox")).toBe("/notes/inbox/b.md");
    expect(workspace().pinnedFilePaths).toEqual(["/notes/inbox/b.md"]);
    expect(nodeAt("/notes/inbox/b.md")?.pinned).toBe(true);
    expect(host.texts.get("/notes/b.md")).toBe("typed");
    expect(openDocumentStore.getState()).toMatchObject({ activeFileId: "/notes/inbox/b.md", contents: { "/notes/inbox/b.md": "typed" } });
  });

  it.each([
    { name: "a node that is not there", node: "/notes/gone.md", target: "/notes/inbox", message: "未找到要移动的文件" },
    { name: "a target that is a file", node: "/notes/b.md", target: "/notes/inbox/a.md", message: "未找到目标文件夹" },
  ])("refuses $name without asking the host", async ({ node, target, message }) => {
    const host = await startWith(twoRootHost());
    await expect(workspace().moveNode(node, target)).rejects.toBe(message);
    expect(host.commands()).not.toContain("move_path");
  });
});

describe("creating notes", () => {
  it("refuses a second note while a blank new note is pending, and allows it once typed into", async () => {
    const host = await startWith(twoRootHost());
    const first = await workspace().createMockFile("root:/notes");
    expect(first).toBe("/notes/2026年06月23日星期二.md");
    expect(await workspace().createMockFile("root:/notes", "second")).toBeNull();
    expect(host.commands().filter((command) => command.startsWith("create_"))).toHaveLength(1);

    openDocumentStore.getState().updateContent(first!, "   ");
    expect(await workspace().createMockFile("root:/notes", "second")).toBeNull();
    openDocumentStore.getState().updateContent(first!, "# 标题");
    expect(await workspace().createMockFile("root:/notes", "second")).toBe("/notes/second");
  });

  it.each([
    { target: "all", folder: "/notes", selected: "root:/notes" },
    { target: "recently-deleted", folder: "/notes", selected: "recently-deleted" },
    { target: "root:/work", folder: "/work", selected: "root:/work" },
    { target: "/notes/inbox", folder: "/notes/inbox", selected: "/notes/inbox" },
  ])("with the host, a note for $target goes into $folder", async ({ target, folder, selected }) => {
    const host = await startWith(twoRootHost());
    const id = await workspace().createMockFile(target, "new.md");
    expect(host.calls[0]).toEqual({ command: "create_file", args: { parentPath: folder, fileName: "new.md" } });
    expect(nodeAt(`${folder}/new.md`)?.id).toBe(id);
    expect(workspace().activeFolderId).toBe(selected);
    expect(openDocumentStore.getState().pendingEmptyFile).toMatchObject({ id, path: `${folder}/new.md` });
  });

  it.each([
    { target: "all", parent: null, selected: "root-notes" },
    { target: "dir-inbox", parent: "dir-inbox", selected: "dir-inbox" },
  ])("in browser mode, a note for $target goes first into its folder", async ({ target, parent, selected }) => {
    resetDataStores();
    const id = await workspace().createMockFile(target, "想法");
    const notes = workspace().folders[0];
    const siblings = parent ? findNode(notes.tree, parent)!.children! : notes.tree;
    expect(siblings[0]).toMatchObject({ id, name: "想法.md", kind: "file", extension: "md" });
    expect(workspace().activeFolderId).toBe(selected);
  });
});

describe("browser-mode edits", () => {
  beforeEach(() => resetDataStores());

  it("renames a folder with every path below it and keeps the ids", async () => {
    await workspace().renameTreeFolder("dir-projects", "Work");
    const notes = workspace().folders[0];
    expect(findNode(notes.tree, "dir-quillora")?.path).toBe("/Users/demo/Documents/Quillora Notes/Work/Quillora");
    expect(findNode(notes.tree, "file-roadmap")?.path).toBe("/Users/demo/Documents/Quillora Notes/Work/Quillora/V0.1 路线图.md");
  });

  it("moves a file into a folder with its id kept and its path below the folder", async () => {
    expect(await workspace().moveNode("file-readme", "dir-assets")).toBe("file-readme");
    const notes = workspace().folders[0];
    expect(findNode(notes.tree, "dir-assets")?.children?.[0]).toMatchObject({ id: "file-readme", path: "/Users/demo/Documents/Quillora Notes/Assets/README.md" });
    expect(notes.tree.some((node) => node.id === "file-readme")).toBe(false);
  });

  it("places a copy right after its source with the next free copy name", async () => {
    const first = await workspace().duplicateFile("file-week25");
    const second = await workspace().duplicateFile("file-week25");
    const weekly = findNode(workspace().folders[1].tree, "dir-weekly")!.children!;
    expect(weekly.map((node) => node.name)).toEqual(["2026-W25.md", "2026-W25 副本 2.md", "2026-W25 副本.md", "2026-W24.md"]);
    expect([weekly[1].id, weekly[2].id]).toEqual([second, first]);
    await expect(workspace().duplicateFile("dir-weekly")).rejects.toBe("未找到要复制的文件");
  });

  it("fails to rename what it cannot find", async () => {
    await expect(workspace().renameFile("nowhere.md", "x")).rejects.toBe("未找到要重命名的文件");
    await expect(workspace().renameTreeFolder("nowhere", "x")).rejects.toBe("未找到要重命名的文件夹");
  });
});

describe("the open file's unsaved edits", () => {
  async function openWithEdits(host: FakeDiskHost, path: string) {
    await startWith(host);
    const document = openDocumentStore.getState();
    document.hydrateContentAsSaved(path, path, "old");
    document.openFile(path);
    document.updateContent(path, "typed");
    host.calls.length = 0;
  }

  it.each([
    { name: "renaming the file", act: () => workspace().renameFile("/notes/inbox/a.md", "z"), command: "rename_path" },
    { name: "renaming its folder", act: () => workspace().renameTreeFolder("/notes/inbox", "box"), command: "rename_path" },
    { name: "moving the file", act: () => workspace().moveNode("/notes/inbox/a.md", "root:/notes"), command: "move_path" },
    { name: "removing its root", act: () => workspace().removeFolder("root:/notes"), command: "save_app_config" },
  ])("are saved before $name", async ({ act, command }) => {
    const host = twoRootHost();
    await openWithEdits(host, "/notes/inbox/a.md");
    await act();
    await flushPromises();
    const commands = host.commands();
    expect(commands.indexOf("write_text_file")).toBeLessThan(commands.indexOf(command));
    expect(host.texts.get("/notes/inbox/a.md")).toBe("typed");
  });

  it("stop a rename when they cannot be saved", async () => {
    const host = twoRootHost();
    await openWithEdits(host, "/notes/inbox/a.md");
    host.overrides.set("write_text_file", fail("No space left on device (os error 28)"));
    await expect(workspace().renameFile("/notes/inbox/a.md", "z")).rejects.toBe("保存失败");
    expect(host.commands()).not.toContain("rename_path");
    expect(host.disk.has("/notes/inbox/a.md")).toBe(true);
  });

  it("follow the renamed file, and an autosave armed before never writes to the old path", async () => {
    vi.useFakeTimers();
    const host = twoRootHost();
    await openWithEdits(host, "/notes/inbox/a.md");
    scheduleAutosave("/notes/inbox/a.md", "/notes/inbox/a.md");
    await workspace().renameTreeFolder("/notes/inbox", "box");
    openDocumentStore.getState().updateContent("/notes/box/a.md", "typed more");
    await vi.advanceTimersByTimeAsync(5000);

    expect(openDocumentStore.getState()).toMatchObject({ activeFileId: "/notes/box/a.md", saveStatus: "dirty" });
    expect(host.disk.has("/notes/inbox/a.md")).toBe(false);
    expect(host.texts.get("/notes/box/a.md")).toBeUndefined();
  });
});
