import { afterEach, describe, expect, it, vi } from "vitest";
import { moveItemToRecentlyDeleted } from "../src/data/moveItemToRecentlyDeleted";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { recentlyDeletedStore, type RecentlyDeletedItem } from "../src/data/recentlyDeletedStore";
import { resetDataStores } from "../src/data/storeReset";
import { findNode } from "../src/data/workspaceTree";
import { workspaceStore } from "../src/data/workspaceStore";
import { deferred, removeFakeHost } from "./support/fakeHost";
import { installFakeDiskHost, rootRecord } from "./support/fakeDiskHost";

const ids = () => recentlyDeletedStore.getState().recentlyDeletedFiles.map((item) => item.id);

afterEach(() => {
  removeFakeHost();
  resetDataStores();
});

describe("moving an item to Recently Deleted", () => {
  it("with the host, lists the open file at once, closes it, and reloads the list afterwards", async () => {
    const list = deferred<RecentlyDeletedItem[]>();
    const disk = installFakeDiskHost(["/notes/", "/notes/inbox/", "/notes/inbox/a.md"], { rootFolders: [rootRecord("/notes")] });
    disk.overrides.set("list_recently_deleted", () => list.promise);
    resetDataStores();
    await workspaceStore.getState().initialize();
    openDocumentStore.getState().hydrateContentAsSaved("/notes/inbox/a.md", "/notes/inbox/a.md", "text");
    openDocumentStore.getState().openFile("/notes/inbox/a.md");
    disk.calls.length = 0;

    const moving = moveItemToRecentlyDeleted("/notes/inbox/a.md", "file-list");
    await vi.waitFor(() => expect(ids()).toEqual(["trash-a.md"]));
    expect(recentlyDeletedStore.getState().recentlyDeletedFiles[0]).toMatchObject({
      originalRootFolderId: "root:/notes",
      originalParentId: "/notes/inbox",
      editable: true,
      extension: "md",
      node: { path: "/notes/inbox/a.md" },
    });
    expect(openDocumentStore.getState().activeFileId).toBeNull();
    expect(findNode(workspaceStore.getState().folders[0].tree, "/notes/inbox/a.md")).toBeNull();

    const fromHost = { ...recentlyDeletedStore.getState().recentlyDeletedFiles[0], id: "from-host" };
    list.resolve([fromHost]);
    await moving;
    expect(ids()).toEqual(["from-host"]);
    expect(disk.commands()).toEqual([
      "move_to_recently_deleted",
      "read_directory_tree",
      "list_recently_deleted",
    ]);
  });

  it("in browser mode, builds the item from the tree and removes the folder with its pins", async () => {
    resetDataStores();
    const workspace = workspaceStore.getState();
    workspace.togglePinnedFile("file-roadmap");
    const item = await moveItemToRecentlyDeleted("dir-projects", "tree");
    expect(item).toMatchObject({ id: "dir-projects", kind: "directory", originalRootFolderId: "root-notes", content: "" });
    expect(item.originalParentId).toBeUndefined();
    expect(ids()).toEqual(["dir-projects", "deleted-draft"]);
    expect(findNode(workspaceStore.getState().folders[0].tree, "file-roadmap")).toBeNull();
    expect(workspaceStore.getState().pinnedFilePaths).toEqual([]);
  });
});
