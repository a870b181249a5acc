import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commandClient } from "../src/data/commandClient";
import { fileWatchEventName, type AppConfig, type SaveResult } from "../src/data/records";
import { resetDataStores } from "../src/data/storeReset";
import { deferred, flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

const saved = (savedAt: string): SaveResult => ({ ok: true, savedAt, updatedAt: savedAt, backupPath: null, recreated: false });

afterEach(() => {
  removeFakeHost();
  resetDataStores();
  vi.useRealTimers();
});

describe("host presence", () => {
  it("should be tested on every call, never cached", async () => {
    expect(commandClient.isHostAvailable).toBe(false);
    expect(await commandClient.selectParentFolder()).toBe("~/Desktop");
    const host = installFakeHost(() => "/home/demo/picked");
    expect(commandClient.isHostAvailable).toBe(true);
    expect(await commandClient.selectParentFolder()).toBe("/home/demo/picked");
    expect(host.calls).toEqual([{ command: "select_parent_folder", args: {} }]);
  });

  it("should pass the host's failure message on unchanged", async () => {
    installFakeHost(() => Promise.reject("拒绝访问工作区之外的路径"));
    await expect(commandClient.readTextFile("/etc/passwd")).rejects.toBe("拒绝访问工作区之外的路径");
  });
});

describe("argument keys", () => {
  it.each([
    ["readFilePreview", () => commandClient.readFilePreview("/w/a.md"), "read_file_preview", { path: "/w/a.md", maxBytes: 4096, maxLines: 2 }],
    ["readFileChunk", () => commandClient.readFileChunk("/w/a.md", 10), "read_file_chunk", { path: "/w/a.md", startByte: 10, maxBytes: 65536 }],
    ["searchWorkspace", () => commandClient.searchWorkspace(["/w/a.md"], "  plan  "), "search_workspace", { filePaths: ["/w/a.md"], query: "plan" }],
    ["renamePath", () => commandClient.renamePath("/w/a.md", "b.md"), "rename_path", { oldPath: "/w/a.md", newName: "b.md" }],
    ["restoreDeletedFile", () => commandClient.restoreDeletedFile("t1", "/w"), "restore_deleted_file", { trashId: "t1", rootPath: "/w" }],
    ["createRootFolder", () => commandClient.createRootFolder("/w", "新"), "create_root_folder", { parentPath: "/w", folderName: "新" }],
  ])("%s sends its command with the table's keys", async (_name, call, command, args) => {
    const host = installFakeHost(() => null);
    await call();
    expect(host.calls).toEqual([{ command, args }]);
  });

  it("should answer a blank query with no results and no call", async () => {
    const host = installFakeHost();
    expect(await commandClient.searchWorkspace(["/w/a.md"], "   ")).toEqual([]);
    expect(host.calls).toEqual([]);
  });
});

describe("serialised writes", () => {
  it("should send writes of one path in call order, each after the previous answered, and not hold up other paths", async () => {
    const answers = new Map<string, ReturnType<typeof deferred<SaveResult>>>();
    const host = installFakeHost((_command, args) => {
      const answer = deferred<SaveResult>();
      answers.set(String(args.content), answer);
      return answer.promise;
    });
    const first = commandClient.writeTextFile("/w/a.md", "one");
    const second = commandClient.writeTextFile("/w/a.md", "two");
    const other = commandClient.writeTextFile("/w/b.md", "other");
    await flushPromises();
    expect(host.calls.map((call) => call.args.content)).toEqual(["one", "other"]);

    answers.get("one")!.resolve(saved("t1"));
    await flushPromises();
    expect(host.calls.map((call) => call.args.content)).toEqual(["one", "other", "two"]);
    answers.get("two")!.resolve(saved("t2"));
    answers.get("other")!.resolve(saved("t3"));
    expect(await Promise.all([first, second, other])).toEqual([saved("t1"), saved("t2"), saved("t3")]);
  });

  it("should run a write whose predecessor failed, and pass the failure to its own caller", async () => {
    const host = installFakeHost((_command, args) => (args.content === "bad" ? Promise.reject("磁盘已满") : saved("t")));
    const failing = commandClient.writeTextFile("/w/a.md", "bad");
    const next = commandClient.writeTextFile("/w/a.md", "good");
    await expect(failing).rejects.toBe("磁盘已满");
    await expect(next).resolves.toEqual(saved("t"));
    expect(host.calls.map((call) => call.args.content)).toEqual(["bad", "good"]);
    expect(commandClient.wasRecentlyWritten("/w/a.md")).toBe(true);
  });
});

describe("recent writes", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-06-23T08:00:00Z"));
  });

  it.each([
    [1999, true],
    [2000, true],
    [2001, false],
  ])("a mark %i ms old counts as recent: %s", (elapsed, recent) => {
    commandClient.markRecentWrite("/w/a.md");
    vi.advanceTimersByTime(elapsed);
    expect(commandClient.wasRecentlyWritten("/w/a.md")).toBe(recent);
    expect(commandClient.wasRecentlyWritten("/w/other.md")).toBe(false);
  });

  it("should mark the path before the write is sent and again when it succeeded", async () => {
    const answer = deferred<SaveResult>();
    installFakeHost(() => answer.promise);
    const write = commandClient.writeTextFile("/w/a.md", "text");
    await flushPromises();
    vi.advanceTimersByTime(2001);
    expect(commandClient.wasRecentlyWritten("/w/a.md")).toBe(false);
    answer.resolve(saved("t"));
    await write;
    expect(commandClient.wasRecentlyWritten("/w/a.md")).toBe(true);
  });
});

describe("settings", () => {
  const stored = {
    rootFolders: [{ id: "/w", name: "w", path: "/w", order: 0, pinned: null, hidden: null, lastOpenedAt: null, tree: null }],
    selectedRootFolderId: "/w",
    selectedFolderPath: null,
    selectedFilePath: null,
    pinnedFilePaths: null,
    layoutDensity: null,
    customEditorLayout: null,
    editorTheme: "paper",
    sidebarCollapsed: null,
    lastWorkspaceState: null,
    treeExpansion: null,
    paneWidths: null,
  } satisfies AppConfig;

  it("should default the absent lists of the host's settings to empty ones", async () => {
    installFakeHost(() => ({ ...stored, rootFolders: null }));
    const config = await commandClient.loadAppConfig();
    expect(config.rootFolders).toEqual([]);
    expect(config.pinnedFilePaths).toEqual([]);
    expect(Object.keys(config)).toEqual(Object.keys(stored));
  });

  it("should answer the sample settings in browser mode", async () => {
    const config = await commandClient.loadAppConfig();
    expect(config.rootFolders.map((root) => root.id)).toEqual(["root-notes", "root-work"]);
    expect(config).toMatchObject({ selectedRootFolderId: "root-notes", pinnedFilePaths: [], layoutDensity: "comfortable", editorTheme: "paper-white", sidebarCollapsed: false });
  });

  it("should merge the given keys over the stored settings, leaving out those given as undefined", async () => {
    const host = installFakeHost((command) => (command === "load_app_config" ? stored : null));
    await commandClient.saveAppConfig({ selectedRootFolderId: undefined, sidebarCollapsed: true });
    expect(host.calls.map((call) => call.command)).toEqual(["load_app_config", "save_app_config"]);
    const config = host.calls[1].args.config as Record<string, unknown>;
    expect(config).not.toHaveProperty("selectedRootFolderId");
    expect(config).toMatchObject({ rootFolders: stored.rootFolders, editorTheme: "paper", sidebarCollapsed: true, pinnedFilePaths: [] });
  });

  it("should end the save with the load's error instead of writing over the roots", async () => {
    const host = installFakeHost((command) => (command === "load_app_config" ? Promise.reject("expected value at line 1 column 1") : null));
    await expect(commandClient.saveAppConfig({ lastWorkspaceState: { scrollTop: 10 } })).rejects.toBe("expected value at line 1 column 1");
    expect(host.calls.map((call) => call.command)).toEqual(["load_app_config"]);
  });

  it("should run two saves one after the other so neither update is lost", async () => {
    let onDisk: AppConfig = stored;
    const host = installFakeHost(async (command, args) => {
      await flushPromises();
      if (command === "load_app_config") return onDisk;
      onDisk = args.config as AppConfig;
      return null;
    });
    await Promise.all([commandClient.saveAppConfig({ editorTheme: "night" }), commandClient.saveAppConfig({ sidebarCollapsed: true })]);
    expect(host.calls.map((call) => call.command)).toEqual(["load_app_config", "save_app_config", "load_app_config", "save_app_config"]);
    expect(onDisk).toMatchObject({ editorTheme: "night", sidebarCollapsed: true });
  });

  it("should do nothing in browser mode", async () => {
    await expect(commandClient.saveAppConfig({ editorTheme: "night" })).resolves.toBeUndefined();
  });
});

describe("file watching", () => {
  it("should watch the whole list and deliver each event's payload until unsubscribed", async () => {
    const host = installFakeHost();
    const events: unknown[] = [];
    const stop = await commandClient.watchPaths([], (event) => events.push(event));
    expect(host.calls).toEqual([{ command: "watch_paths", args: { paths: [] } }]);
    host.emit(fileWatchEventName, { eventType: "file-updated", paths: ["/w/a.md"] });
    stop!();
    host.emit(fileWatchEventName, { eventType: "file-deleted", paths: ["/w/a.md"] });
    expect(events).toEqual([{ eventType: "file-updated", paths: ["/w/a.md"] }]);
  });

  it("should not subscribe when the host refuses to watch, nor without a handler", async () => {
    let refuse = true;
    const host = installFakeHost(() => (refuse ? Promise.reject("inotify: too many watches") : null));
    await expect(commandClient.watchPaths(["/w"], () => {})).rejects.toBe("inotify: too many watches");
    refuse = false;
    expect(await commandClient.watchPaths(["/w"])).toBeNull();
    expect(host.listenerCount(fileWatchEventName)).toBe(0);
  });

  it("should watch nothing in browser mode", async () => {
    expect(await commandClient.watchPaths(["/w"], () => {})).toBeNull();
  });
});
