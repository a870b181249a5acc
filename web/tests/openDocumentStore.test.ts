import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerEditHandOver } from "../src/data/editHandOver";
import { fullContentStore } from "../src/data/fullContentStore";
import {
  fileSavedEvent,
  openDocumentStore,
  pendingEmptyFileClearedEvent,
  savePathOf,
  type FileSavedDetail,
  type PendingEmptyFileClearedDetail,
  type WordsKeptDetail,
  wordsKeptEvent,
} from "../src/data/openDocumentStore";
import { getPreviewKey, previewStore } from "../src/data/previewStore";
import { readonlyReaderStore } from "../src/data/readonlyReaderStore";
import type { SaveResult } from "../src/data/records";
import { resetDataStores } from "../src/data/storeReset";
import { deferred, flushPromises, installFakeHost, removeFakeHost, type Answer } from "./support/fakeHost";

const store = () => openDocumentStore.getState();
const okSave: SaveResult = { ok: true, savedAt: "2026-06-23T08:00:00+00:00", updatedAt: "2026-06-23T08:00:00.5+00:00", backupPath: null, recreated: false };

// The disk as the host double sees it: texts by path; writes land there.
function diskHost(disk: Record<string, string>, overrides: Answer = () => undefined) {
  return installFakeHost(async (command, args) => {
    const overridden = await overrides(command, args);
    if (overridden !== undefined) return overridden;
    const path = String(args.path);
    if (command === "read_text_file") return path in disk ? disk[path] : Promise.reject("No such file or directory (os error 2)");
    if (command === "write_text_file") {
      disk[path] = String(args.content);
      return okSave;
    }
    if (command === "delete_empty_file_if_exists") return delete disk[path];
    return null;
  });
}

function captured<T>(event: string) {
  const details: T[] = [];
  const listener = (e: Event) => details.push((e as CustomEvent<T>).detail);
  window.addEventListener(event, listener);
  return { details, stop: () => window.removeEventListener(event, listener) };
}

// The host is installed before each test, so the store starts empty as it does with a host.
beforeEach(() => {
  installFakeHost();
  resetDataStores();
});

afterEach(() => {
  removeFakeHost();
  resetDataStores();
});

async function openLoaded(id: string) {
  await store().loadFileContent(id, id, "markdown");
  store().openFile(id);
}

describe("save status", () => {
  it("should follow opening, editing and saving", async () => {
    const disk = { "/w/a.md": "旧", "/w/b.md": "b" };
    diskHost(disk);
    await openLoaded("/w/a.md");
    const steps: string[] = [store().saveStatus];
    store().updateContent("/w/a.md", "新");
    steps.push(store().saveStatus);
    store().openFile("/w/b.md");
    steps.push(store().saveStatus);
    store().openFile("/w/a.md");
    steps.push(store().saveStatus);
    const saving = store().saveFileContent("/w/a.md", "/w/a.md");
    steps.push(store().saveStatus);
    expect(await saving).toBe(true);
    steps.push(store().saveStatus);
    store().openFile("/w/a.md");
    steps.push(store().saveStatus);
    expect(steps).toEqual(["idle", "dirty", "idle", "dirty", "saving", "saved", "idle"]);
    expect(disk["/w/a.md"]).toBe("新");
    expect(store().savedAt).toBeNull();
  });

  it("should show saved without writing when there is nothing to save", async () => {
    const host = diskHost({ "/w/a.md": "same" });
    await openLoaded("/w/a.md");
    expect(await store().saveFileContent("/w/a.md", "/w/a.md")).toBe(true);
    expect(store().saveStatus).toBe("saved");
    expect(host.calls.map((call) => call.command)).toEqual(["read_text_file"]);
  });

  it.each([
    ["answers ok false", () => ({ ...okSave, ok: false })],
    ["is refused", () => Promise.reject("Permission denied (os error 13)")],
  ])("should show an error and keep the file unsaved when the write %s", async (_name, write) => {
    diskHost({ "/w/a.md": "旧" }, (command) => (command === "write_text_file" ? write() : undefined));
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "新");
    expect(await store().saveFileContent("/w/a.md", "/w/a.md")).toBe(false);
    expect(store().saveStatus).toBe("error");
    expect(store().savedContents["/w/a.md"]).toBe("旧");
  });

  it("should stay dirty when the user typed while the write ran", async () => {
    const write = deferred<SaveResult>();
    diskHost({ "/w/a.md": "a" }, (command) => (command === "write_text_file" ? write.promise : undefined));
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "ab");
    const saving = store().saveFileContent("/w/a.md", "/w/a.md");
    store().updateContent("/w/a.md", "abc");
    write.resolve(okSave);
    await saving;
    expect(store()).toMatchObject({ saveStatus: "dirty", savedContents: { "/w/a.md": "ab" }, contents: { "/w/a.md": "abc" } });
  });
});

describe("edits the editor has not reported yet", () => {
  // An editor holding `text` back until it is asked for it.
  function holdBack(fileId: string, text: string) {
    let held: string | null = text;
    store().markEdited(fileId);
    registerEditHandOver(() => {
      if (held !== null) store().updateContent(fileId, held);
      held = null;
    });
  }

  it("should mark the file dirty at the first key and save the held keys", async () => {
    const disk = { "/w/a.md": "P" };
    diskHost(disk);
    await openLoaded("/w/a.md");
    holdBack("/w/a.md", "PQ");
    expect(store().saveStatus).toBe("dirty");
    expect(await store().saveFileContent("/w/a.md", "/w/a.md")).toBe(true);
    expect(disk["/w/a.md"]).toBe("PQ");
  });

  it("should not claim saved when keys were held back while the write ran", async () => {
    const write = deferred<SaveResult>();
    diskHost({ "/w/a.md": "a" }, (command) => (command === "write_text_file" ? write.promise : undefined));
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "ab");
    const saving = store().saveFileContent("/w/a.md", "/w/a.md");
    holdBack("/w/a.md", "abc");
    write.resolve(okSave);
    await saving;
    expect(store()).toMatchObject({ saveStatus: "dirty", contents: { "/w/a.md": "abc" } });
  });

  it("should keep a just-created note whose first keys were held back when it is left", async () => {
    const pending = { id: "/w/new.md", path: "/w/new.md", rootFolderId: "/w" };
    const host = diskHost({ [pending.path]: "" });
    store().openFile(pending.id);
    store().markPendingEmptyFile(pending);
    holdBack(pending.id, "我的新想法");
    expect(await store().discardPendingEmptyFile()).toBe(false);
    expect(host.calls).toEqual([]);
    expect(store().contents[pending.id]).toBe("我的新想法");
  });

  it("should save the held keys of a file no longer listed at its old path before switching", async () => {
    const disk = { "/w/a.md": "a", "/w/b.md": "b" };
    diskHost(disk);
    await openLoaded("/w/a.md");
    holdBack("/w/a.md", "a typed");
    expect(await store().requestOpenFile("/w/b.md", [{ id: "/w/b.md", path: "/w/b.md", editable: true }])).toBe(true);
    expect(disk["/w/a.md"]).toBe("a typed");
  });

  it("should keep the open file's held keys, and the other version to back up, when a rescan finds the file changed", async () => {
    const disk = { "/w/a.md": "a" };
    diskHost(disk);
    await store().loadFileContent("/w/a.md", "/w/a.md", "markdown", "t1");
    store().openFile("/w/a.md");
    store().markChangedOnDisk("/w/a.md");
    holdBack("/w/a.md", "a typed");
    store().forgetChangedContents([{ id: "/w/a.md", path: "/w/a.md", updatedAt: "t2" }]);
    expect(store().contents["/w/a.md"]).toBe("a typed");
    expect(store().changedOnDiskPaths).toEqual(["/w/a.md"]);
  });
});

describe("a successful save", () => {
  it("should announce the size in UTF-8 bytes and refresh the other stores", async () => {
    diskHost({ "/w/a.md": "a" });
    await openLoaded("/w/a.md");
    const file = { id: "/w/a.md", path: "/w/a.md", updatedAt: "old", size: 1, createdAt: null };
    previewStore.setState({ previews: { [getPreviewKey(file)]: { path: file.path, updatedAt: "old", status: "loading" } } });
    readonlyReaderStore.setState({ entries: { "/w/a.md::old": { path: "/w/a.md" } as never } });
    const saved = captured<FileSavedDetail>(fileSavedEvent);
    store().updateContent("/w/a.md", "中文");
    await store().saveFileContent("/w/a.md", "/w/a.md");
    saved.stop();
    expect(saved.details).toEqual([{ path: "/w/a.md", updatedAt: okSave.updatedAt, size: 6 }]);
    expect(fullContentStore.getState().entries["/w/a.md"]).toMatchObject({ content: "中文", updatedAt: okSave.updatedAt, sizeBytes: 6 });
    expect(previewStore.getState().previews).toEqual({});
    expect(readonlyReaderStore.getState().entries).toEqual({});
  });

  it("should record a text written by another route as saved", () => {
    const saved = captured<FileSavedDetail>(fileSavedEvent);
    store().openFile("/w/a.md");
    store().replaceContentAsSaved("/w/a.md", "/w/a.md", "整理后", "2026-06-23T09:00:00+00:00");
    saved.stop();
    expect(store()).toMatchObject({ saveStatus: "saved", savedAt: "2026-06-23T09:00:00+00:00", savedContents: { "/w/a.md": "整理后" } });
    expect(saved.details).toEqual([{ path: "/w/a.md", updatedAt: "2026-06-23T09:00:00+00:00", size: 9 }]);
  });
});

// The watcher's report of another program's write may come after the next save: each save tells
// the host which version its text is based on, and the host keeps any other version first, in the
// same request, so that it also holds for the save made as the page goes away.
describe("another program's version at save time", () => {
  it.each([
    ["read at a known time", "2026-06-23T08:00:01+00:00", false, "2026-06-23T08:00:01+00:00"],
    ["reported by the watcher", "2026-06-23T08:00:01+00:00", true, ""],
    ["of unknown time", null, false, undefined],
  ])("should send the basis of a text %s", async (_case, version, reported, basis) => {
    const sent: Record<string, unknown>[] = [];
    diskHost({ "/w/a.md": "a" }, (command, args) => {
      if (command === "write_text_file") sent.push(args);
    });
    store().hydrateContentAsSaved("/w/a.md", "/w/a.md", "a", version);
    store().openFile("/w/a.md");
    if (reported) store().markChangedOnDisk("/w/a.md");
    store().updateContent("/w/a.md", "a typed");
    expect(await store().saveFileContent("/w/a.md", "/w/a.md")).toBe(true);
    expect(sent.map((args) => args.basedOn)).toEqual([basis]);
    expect(store().changedOnDiskPaths).toEqual([]);
  });

  it.each([
    ["kept another version", { backupPath: "/w/.quillora-backup/a.20261215-010203.md", recreated: false }, [{ how: "other-version-backed-up", path: "/w/a.md", keptAt: "/w/.quillora-backup/a.20261215-010203.md" }]],
    ["wrote the file anew", { backupPath: null, recreated: true }, [{ how: "written-back", path: "/w/a.md", keptAt: "/w/a.md" }]],
    ["just wrote", { backupPath: null, recreated: false }, []],
  ])("should tell the user when the host %s", async (_case, answer, told) => {
    diskHost({ "/w/a.md": "a" }, (command) => (command === "write_text_file" ? { ...okSave, ...answer } : undefined));
    store().hydrateContentAsSaved("/w/a.md", "/w/a.md", "a", "2026-06-23T08:00:01+00:00");
    store().openFile("/w/a.md");
    store().updateContent("/w/a.md", "a typed");
    const kept = captured<WordsKeptDetail>(wordsKeptEvent);
    expect(await store().saveFileContent("/w/a.md", "/w/a.md")).toBe(true);
    kept.stop();
    expect(kept.details).toEqual(told);
  });
});

describe("where unsaved words are saved", () => {
  it.each([
    ["listed and editable", [{ id: "a", path: "/w/a.md", editable: true }], "/w/a.md"],
    ["listed, not edited here", [{ id: "a", path: "/w/a.png", editable: false }], undefined],
    ["moved out of the tree by another program", [], "/w/old/a.md"],
  ])("should be the right place for a file %s", (_case, entries, expected) => {
    expect(savePathOf("a", entries, { loadedPaths: { a: "/w/old/a.md" } })).toBe(expected);
  });
});

describe("keys an editor reports after its note was left", () => {
  it("should be saved at once, leaving the badge of the note now open alone", async () => {
    const disk = { "/w/a.md": "a", "/w/b.md": "b" };
    diskHost(disk);
    await openLoaded("/w/a.md");
    await openLoaded("/w/b.md");
    store().updateContent("/w/b.md", "b typed");
    store().updateContent("/w/a.md", "a typed as it was left");
    await flushPromises();
    expect(disk["/w/a.md"]).toBe("a typed as it was left");
    expect(store()).toMatchObject({ activeFileId: "/w/b.md", saveStatus: "dirty" });
  });
});

describe("keys that reach the store while the note is read anew", () => {
  // A new note, pending and blank; the watcher reports its path and the text is read again.
  async function newNoteBeingReadAgain(disk: Record<string, string>) {
    const read = deferred<string>();
    diskHost(disk, (command) => (command === "read_text_file" ? read.promise : undefined));
    store().markPendingEmptyFile({ id: "/w/new.md", path: "/w/new.md", rootFolderId: "/w" });
    store().openFile("/w/new.md");
    store().forgetContentsAtPaths(["/w/new.md"]);
    const loading = store().loadFileContent("/w/new.md", "/w/new.md", "markdown", "t2");
    store().updateContent("/w/new.md", "first words");
    return { finish: async () => (read.resolve(""), await loading, await flushPromises()) };
  }

  it("should keep them over the text read, and save them once the note was left", async () => {
    const disk = { "/w/new.md": "", "/w/b.md": "b" };
    const reading = await newNoteBeingReadAgain(disk);
    store().openFile("/w/b.md");
    await reading.finish();
    expect(disk["/w/new.md"]).toBe("first words");
  });

  it("should keep them unsaved in the note still open", async () => {
    const disk = { "/w/new.md": "" };
    const reading = await newNoteBeingReadAgain(disk);
    await reading.finish();
    expect(store()).toMatchObject({ contents: { "/w/new.md": "first words" }, savedContents: { "/w/new.md": "" }, saveStatus: "dirty" });
    expect(disk["/w/new.md"]).toBe("");
  });
});

describe("switching files", () => {
  const entries = [
    { id: "/w/a.md", path: "/w/a.md", editable: true },
    { id: "/w/main.rs", path: "/w/main.rs", editable: false },
  ];

  it("should refuse to leave an editable file whose save fails", async () => {
    diskHost({ "/w/a.md": "a" }, (command) => (command === "write_text_file" ? Promise.reject("No space left on device (os error 28)") : undefined));
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "edited");
    expect(await store().requestOpenFile("/w/b.md", entries)).toBe(false);
    expect(store()).toMatchObject({ activeFileId: "/w/a.md", saveStatus: "error" });
  });

  it("should save an editable file before leaving it, and leave a dirty file that is not editable as it is", async () => {
    const disk = { "/w/a.md": "a", "/w/main.rs": "fn main() {}" };
    const host = diskHost(disk);
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "edited");
    expect(await store().requestOpenFile("/w/main.rs", entries)).toBe(true);
    expect(disk["/w/a.md"]).toBe("edited");
    store().updateContent("/w/main.rs", "changed");
    expect(await store().requestOpenFile("/w/a.md", entries)).toBe(true);
    expect(host.calls.filter((call) => call.command === "write_text_file")).toHaveLength(1);
  });
});

describe("loading", () => {
  it("should only record the path of an image", async () => {
    const host = diskHost({});
    store().setSaveStatus("dirty");
    await store().loadFileContent("/w/p.png", "/w/p.png", "image");
    expect(store()).toMatchObject({ contents: { "/w/p.png": "/w/p.png" }, loadedPaths: { "/w/p.png": "/w/p.png" }, savedContents: {}, saveStatus: "dirty" });
    expect(host.calls).toEqual([]);
  });

  it("should show an error and leave the file unloaded when the read fails, then read again", async () => {
    const disk: Record<string, string> = {};
    diskHost(disk);
    store().openFile("/w/a.md");
    await store().loadFileContent("/w/a.md", "/w/a.md", "markdown");
    expect(store()).toMatchObject({ saveStatus: "error", contents: {}, loadedPaths: {} });
    disk["/w/a.md"] = "now here";
    await store().loadFileContent("/w/a.md", "/w/a.md", "markdown");
    expect(store()).toMatchObject({ saveStatus: "idle", contents: { "/w/a.md": "now here" } });
  });

  it("should take the cached whole text instead of reading again", async () => {
    const host = diskHost({});
    fullContentStore.getState().upsertContent({ path: "/w/a.md", updatedAt: "t1" }, "cached");
    await store().loadFileContent("/w/a.md", "/w/a.md", "markdown", "t1");
    expect(store().contents["/w/a.md"]).toBe("cached");
    expect(host.calls).toEqual([]);
  });

  it("should replace unsaved edits with the disk text on reload", async () => {
    const disk = { "/w/a.md": "v1" };
    diskHost(disk);
    await openLoaded("/w/a.md");
    store().updateContent("/w/a.md", "unsaved");
    disk["/w/a.md"] = "v2";
    await store().reloadFileContent("/w/a.md", "/w/a.md", "markdown");
    expect(store()).toMatchObject({ contents: { "/w/a.md": "v2" }, savedContents: { "/w/a.md": "v2" }, saveStatus: "idle" });
  });

  it("should forget texts that another program changed, but not the open file's unsaved edits", async () => {
    const disk = { "/w/a.md": "a1", "/w/b.md": "b1", "/w/c.md": "c1" };
    diskHost(disk);
    for (const id of Object.keys(disk)) await store().loadFileContent(id, id, "markdown", "t1");
    store().openFile("/w/c.md");
    store().updateContent("/w/c.md", "c edited");
    store().forgetChangedContents([
      { id: "/w/a.md", path: "/w/a.md", updatedAt: "t2" },
      { id: "/w/b.md", path: "/w/b.md", updatedAt: "t1" },
      { id: "/w/c.md", path: "/w/c.md", updatedAt: "t2" },
    ]);
    expect(Object.keys(store().contents)).toEqual(["/w/b.md", "/w/c.md"]);
    expect(fullContentStore.getState().entries["/w/a.md"]).toBeUndefined();

    disk["/w/a.md"] = "a2";
    await store().loadFileContent("/w/a.md", "/w/a.md", "markdown", "t2");
    expect(store().contents["/w/a.md"]).toBe("a2");
    store().forgetContentsAtPaths(["/w/b.md", "/w/c.md"]);
    expect(Object.keys(store().contents)).toEqual(["/w/c.md", "/w/a.md"]);
  });
});

describe("the pending empty note", () => {
  const pending = { id: "/w/2026年06月23日星期二.md", path: "/w/2026年06月23日星期二.md", rootFolderId: "/w" };

  async function typeAndLeave(text: string) {
    const disk: Record<string, string> = { [pending.path]: "" };
    const host = diskHost(disk);
    const cleared = captured<PendingEmptyFileClearedDetail>(pendingEmptyFileClearedEvent);
    store().openFile(pending.id);
    store().markPendingEmptyFile(pending);
    store().updateContent(pending.id, text);
    const statusAfterTyping = store().saveStatus;
    const stillPending = store().pendingEmptyFile !== null;
    const nextAction = vi.fn(async () => "next");
    expect(await store().runAfterPendingCleanup(nextAction)).toBe("next");
    cleared.stop();
    return { statusAfterTyping, stillPending, events: cleared.details, host, nextAction };
  }

  it("should stay pending with blanks only, and be deleted when left", async () => {
    const { statusAfterTyping, stillPending, events, host, nextAction } = await typeAndLeave("  \n ");
    expect([statusAfterTyping, stillPending]).toEqual(["idle", true]);
    expect(host.calls).toEqual([{ command: "delete_empty_file_if_exists", args: { path: pending.path } }]);
    expect(events).toEqual([{ ...pending, deleted: true }]);
    expect(store()).toMatchObject({ activeFileId: null, pendingEmptyFile: null, contents: {}, saveStatus: "idle" });
    expect(nextAction).toHaveBeenCalledOnce();
  });

  it("should become a normal dirty file at the first character and be kept", async () => {
    const { statusAfterTyping, stillPending, events, host } = await typeAndLeave(" 开头");
    expect([statusAfterTyping, stillPending]).toEqual(["dirty", false]);
    expect(host.calls).toEqual([]);
    expect(events).toEqual([]);
  });

  it("should report a failed deletion as not deleted and still run the next action", async () => {
    diskHost({}, (command) => (command === "delete_empty_file_if_exists" ? Promise.reject("Permission denied (os error 13)") : undefined));
    const cleared = captured<PendingEmptyFileClearedDetail>(pendingEmptyFileClearedEvent);
    store().markPendingEmptyFile(pending);
    expect(await store().discardPendingEmptyFile()).toBe(false);
    await flushPromises();
    cleared.stop();
    expect(cleared.details).toEqual([{ ...pending, deleted: false }]);
  });
});

describe("browser mode", () => {
  it("should start with the sample texts as loaded and saved", () => {
    removeFakeHost();
    resetDataStores();
    expect(store().contents["file-readme"]).toContain("# Quillora Notes");
    expect(store().savedContents).toBe(store().contents);
  });
});
