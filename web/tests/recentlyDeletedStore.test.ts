import { afterEach, describe, expect, it, vi } from "vitest";
import { recentlyDeletedStore, type RecentlyDeletedItem } from "../src/data/recentlyDeletedStore";
import { resetDataStores } from "../src/data/storeReset";
import { installFakeHost, removeFakeHost } from "./support/fakeHost";

const deleted = () => recentlyDeletedStore.getState();
const ids = () => deleted().recentlyDeletedFiles.map((item) => item.id);

function record(id: string): RecentlyDeletedItem {
  return {
    id,
    name: `${id}.md`,
    kind: "file",
    originalPath: `/a/${id}.md`,
    trashPath: `/a/.quillora-trash/${id}.md`,
    deletedAt: "2026-06-23T08:00:00+00:00",
    originalCreatedAt: null,
    originalUpdatedAt: null,
    extension: "md",
  };
}

afterEach(() => {
  vi.restoreAllMocks();
  removeFakeHost();
  resetDataStores();
});

describe("the Recently Deleted list", () => {
  it("lists an item moved again once, at the front", () => {
    installFakeHost();
    resetDataStores();
    for (const id of ["x", "y", "x"]) deleted().moveToRecentlyDeleted(record(id));
    expect(ids()).toEqual(["x", "y"]);
  });

  it("starts with the sample item in browser mode and does not load there or without roots", async () => {
    resetDataStores();
    expect(ids()).toEqual(["deleted-draft"]);
    await deleted().loadRecentlyDeleted(["/a"]);
    expect(ids()).toEqual(["deleted-draft"]);

    const host = installFakeHost(() => [record("host")]);
    await deleted().loadRecentlyDeleted([]);
    expect(host.calls).toEqual([]);
    await deleted().loadRecentlyDeleted(["/a"]);
    expect(host.calls).toEqual([{ command: "list_recently_deleted", args: { rootPaths: ["/a"] } }]);
    expect(ids()).toEqual(["host"]);
  });

  it("keeps the list and warns when loading fails", async () => {
    installFakeHost(() => {
      throw "权限不足";
    });
    resetDataStores();
    deleted().moveToRecentlyDeleted(record("kept"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await deleted().loadRecentlyDeleted(["/a"]);
    expect(ids()).toEqual(["kept"]);
    expect(warn).toHaveBeenCalledWith("[recently-deleted:load-failed]", "权限不足");
  });
});

describe("permanent deletion", () => {
  it.each([
    { name: "tries each candidate root once, in order", holder: "/b", tried: ["/a", "/b"], outcome: null },
    { name: "stops at the first root that holds it", holder: "/a", tried: ["/a"], outcome: null },
    { name: "passes the last failure on and keeps the entry", holder: "none", tried: ["/a", "/b"], outcome: "not in /b" },
  ])("$name", async ({ holder, tried, outcome }) => {
    const host = installFakeHost((_command, args) => {
      if (args.rootPath !== holder) throw `not in ${args.rootPath as string}`;
      return null;
    });
    resetDataStores();
    deleted().moveToRecentlyDeleted(record("x"));
    const result = deleted().permanentlyDeleteFile("x", "/a", ["/b", "/a", ""]);
    if (outcome) await expect(result).rejects.toBe(outcome);
    else await result;
    expect(host.calls.map((call) => call.args.rootPath)).toEqual(tried);
    expect(ids()).toEqual(outcome ? ["x"] : []);
  });

  it("fails without any root to try", async () => {
    const host = installFakeHost();
    resetDataStores();
    await expect(deleted().permanentlyDeleteFile("x", null, [""])).rejects.toBe("无法定位最近删除所属资料夹");
    expect(host.calls).toEqual([]);
  });

  it("in browser mode only drops the entry", async () => {
    resetDataStores();
    await deleted().permanentlyDeleteFile("deleted-draft", null);
    expect(ids()).toEqual([]);
  });
});

describe("restoring", () => {
  it("with the host, needs a root, and keeps the entry when the host refuses", async () => {
    let refuse = true;
    const host = installFakeHost(() => {
      if (refuse) throw "目标位置已存在";
      return record("x");
    });
    resetDataStores();
    deleted().moveToRecentlyDeleted(record("x"));
    expect(await deleted().restoreDeletedFile("x", null)).toBeNull();
    expect(host.calls).toEqual([]);
    await expect(deleted().restoreDeletedFile("x", "/a")).rejects.toBe("目标位置已存在");
    expect(ids()).toEqual(["x"]);
    refuse = false;
    expect(await deleted().restoreDeletedFile("x", "/a")).toMatchObject({ id: "x" });
    expect(ids()).toEqual([]);
  });

  it("in browser mode hands back the entry itself", async () => {
    resetDataStores();
    expect(await deleted().restoreDeletedFile("deleted-draft")).toMatchObject({ node: { name: "旧草稿.md" }, originalRootFolderId: "root-notes" });
    expect(await deleted().restoreDeletedFile("deleted-draft")).toBeNull();
  });
});
