import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commandClient } from "../src/data/commandClient";
import { registerEditHandOver } from "../src/data/editHandOver";
import { followExternalChanges, settleDelayMs } from "../src/data/externalChanges";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { fileWatchEventName, type SaveResult } from "../src/data/records";
import { resetDataStores } from "../src/data/storeReset";
import { workspaceStore } from "../src/data/workspaceStore";
import { deferred, flushPromises, removeFakeHost } from "./support/fakeHost";
import { installFakeDiskHost, rootRecord } from "./support/fakeDiskHost";

const documents = () => openDocumentStore.getState();
const note = "/notes/a.md";

// The disk double with what the echo test reads: every write, the app's or another
// program's, leaves a new modification time and its size.
function watchedHost() {
  const host = installFakeDiskHost(["/notes/", note, "/notes/b.md", "/work/", "/work/w.md"], {
    rootFolders: [rootRecord("/notes", 0), rootRecord("/work", 1)],
  });
  let clock = 0;
  const identities = new Map<string, { updatedAt: string; size: number }>();
  const writeOnDisk = (path: string, text: string) => {
    host.texts.set(path, text);
    clock += 1;
    identities.set(path, { updatedAt: `2026-06-23T08:00:00.${String(clock).padStart(3, "0")}+00:00`, size: new TextEncoder().encode(text).length });
    return identities.get(path)!;
  };
  writeOnDisk(note, "# A\n");
  // What the host's backups kept; `backupFailure` makes the next one fail.
  const backups: string[] = [];
  let backupFailure: string | null = null;
  host.overrides.set("write_text_file", (args) => {
    const path = String(args.path);
    const onDisk = identities.get(path);
    let backupPath: string | null = null;
    if (args.basedOn !== undefined && onDisk && onDisk.updatedAt !== args.basedOn) {
      if (backupFailure) return Promise.reject(backupFailure);
      backups.push(host.texts.get(path)!);
      backupPath = `/w/.quillora-backup/${backups.length}.md`;
    }
    const { updatedAt } = writeOnDisk(path, String(args.content));
    return { ok: true, savedAt: updatedAt, updatedAt, backupPath, recreated: args.basedOn !== undefined && !onDisk } satisfies SaveResult;
  });
  host.overrides.set("read_text_file", (args) => host.texts.get(String(args.path)) ?? Promise.reject("No such file or directory (os error 2)"));
  host.overrides.set("read_file_chunk", (args) => {
    const identity = identities.get(String(args.path));
    if (!identity) return Promise.reject("No such file or directory (os error 2)");
    return { path: args.path, startByte: 0, endByte: 0, text: "", eof: true, createdAt: null, sizeBytes: identity.size, updatedAt: identity.updatedAt };
  });
  host.overrides.set("list_recently_deleted", () => []);
  return {
    host,
    backups,
    failBackups: (message: string) => (backupFailure = message),
    // Another program deletes the file, unreported.
    otherProgramDeletes(path: string) {
      host.texts.delete(path);
      identities.delete(path);
    },
    // Another program writes the file; the watcher has not said so yet.
    otherProgramWritesUnreported: (path: string, text: string) => void writeOnDisk(path, text),
    // Another program writes the file and the watcher reports it.
    otherProgramWrites(path: string, text: string) {
      writeOnDisk(path, text);
      host.emit(fileWatchEventName, { eventType: "file-updated", paths: [path] });
    },
    report: (paths: string[]) => host.emit(fileWatchEventName, { eventType: "file-updated", paths }),
    count: (command: string) => host.commands().filter((name) => name === command).length,
  };
}

type Watched = ReturnType<typeof watchedHost>;

async function openNoteAndWatch(reportPendingEdits: (() => void) | null = null): Promise<Watched & { stop: () => void }> {
  const watched = watchedHost();
  resetDataStores();
  await workspaceStore.getState().initialize();
  await documents().loadFileContent(note, note, "markdown");
  documents().openFile(note);
  registerEditHandOver(reportPendingEdits);
  const stop = followExternalChanges(["/notes", "/work"]);
  await flushPromises();
  watched.host.calls.length = 0;
  return { ...watched, stop };
}

async function settle() {
  await flushPromises();
  vi.advanceTimersByTime(settleDelayMs);
  await flushPromises();
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-06-23T08:00:00Z"));
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
  resetDataStores();
});

describe("own echoes by identity", () => {
  it("should ignore the echoes of the app's own save: no status, no rescan", async () => {
    const watched = await openNoteAndWatch();
    documents().updateContent(note, "# A\n\nmore\n");
    await documents().saveFileContent(note, note);
    watched.report([note]);
    vi.advanceTimersByTime(1500);
    watched.report([note]);
    await settle();
    expect(documents().saveStatus).toBe("saved");
    expect(watched.count("read_directory_tree")).toBe(0);
  });

  it("should notice another program writing the open file 300 ms after an autosave", async () => {
    const watched = await openNoteAndWatch();
    documents().updateContent(note, "# A\n\nmine\n");
    await documents().saveFileContent(note, note);
    vi.advanceTimersByTime(300);
    watched.otherProgramWrites(note, "# A\n\nmine\n\nsynced\n");
    await flushPromises();
    expect(commandClient.wasRecentlyWritten(note)).toBe(true);
    expect(documents().saveStatus).toBe("external-changed");
  });

  it("should judge an echo that arrives while the write is under way by the write's result", async () => {
    const watched = await openNoteAndWatch();
    const held = deferred<void>();
    const write = watched.host.overrides.get("write_text_file")!;
    watched.host.overrides.set("write_text_file", async (args) => {
      await held.promise;
      return write(args);
    });
    documents().updateContent(note, "# A\n\nmine\n");
    const saving = documents().saveFileContent(note, note);
    await flushPromises();
    watched.report([note]);
    await flushPromises();
    held.resolve();
    await saving;
    await settle();
    expect(documents().saveStatus).toBe("saved");
    expect(watched.count("read_directory_tree")).toBe(0);
  });

  it("should ignore the watcher's report of the app's own move for the time window, and no longer after", async () => {
    const watched = await openNoteAndWatch();
    const moved = await commandClient.movePath("/notes/b.md", "/work");
    watched.report(["/notes/b.md"]);
    watched.report([moved]);
    await settle();
    expect(watched.count("read_directory_tree")).toBe(0);
    vi.advanceTimersByTime(2001);
    watched.report([moved]);
    await settle();
    expect(watched.count("read_directory_tree")).toBe(2);
  });

  it.each([
    ["a written path with one the app did not write", () => [note, "/notes/b.md"], "external-changed"],
    ["no path at all", () => [], "idle"],
    ["only a file that is not open", () => ["/notes/b.md"], "idle"],
  ])("should count an event with %s as foreign and rescan once", async (_case, paths, status) => {
    const watched = await openNoteAndWatch();
    await commandClient.writeTextFile(note, "# A\n");
    watched.report(paths());
    await settle();
    expect(documents().saveStatus).toBe(status);
    expect(watched.count("read_directory_tree")).toBe(2);
  });
});

describe("settling", () => {
  it("should flag the open file at once and read the trees and Recently Deleted once, 500 ms after the last event", async () => {
    const watched = await openNoteAndWatch();
    watched.otherProgramWrites(note, "# A\n\nfrom elsewhere\n");
    await flushPromises();
    expect(documents().saveStatus).toBe("external-changed");
    for (let file = 0; file < 100; file += 1) {
      vi.advanceTimersByTime(9);
      watched.report([`/work/new-${file}.md`]);
      await flushPromises();
    }
    vi.advanceTimersByTime(settleDelayMs - 1);
    await flushPromises();
    expect(watched.count("read_directory_tree")).toBe(0);
    await settle();
    expect(watched.count("read_directory_tree")).toBe(2);
    expect(watched.count("list_recently_deleted")).toBe(1);
    expect(watched.host.calls.find((call) => call.command === "list_recently_deleted")?.args).toEqual({ rootPaths: ["/notes", "/work"] });
  });

  it("should end the subscription and the pending rescan, also a subscription that arrives late", async () => {
    const watched = await openNoteAndWatch();
    watched.report(["/notes/b.md"]);
    await flushPromises();
    watched.stop();
    await settle();
    expect(watched.count("read_directory_tree")).toBe(0);
    expect(watched.host.listenerCount(fileWatchEventName)).toBe(0);

    const answer = deferred<null>();
    watched.host.overrides.set("watch_paths", () => answer.promise);
    const stopLate = followExternalChanges(["/notes"]);
    stopLate();
    answer.resolve(null);
    await flushPromises();
    expect(watched.host.listenerCount(fileWatchEventName)).toBe(0);
  });
});

describe("the open file changed by another program", () => {
  it("should follow the disk when the app holds no unsaved edits, keeping the badge", async () => {
    const watched = await openNoteAndWatch();
    watched.otherProgramWrites(note, "# A\n\nfrom elsewhere\n");
    await settle();
    expect(documents()).toMatchObject({
      contents: { [note]: "# A\n\nfrom elsewhere\n" },
      savedContents: { [note]: "# A\n\nfrom elsewhere\n" },
      diskRevisions: { [note]: 1 },
      saveStatus: "external-changed",
      changedOnDiskPaths: [],
    });
  });

  it("should know the version it followed, so a later write not reported yet is backed up by the next save", async () => {
    const watched = await openNoteAndWatch();
    watched.otherProgramWrites(note, "# A\n\nfrom elsewhere\n");
    await settle();
    watched.otherProgramWritesUnreported(note, "# A\n\nfrom elsewhere\n\nagain\n");
    documents().updateContent(note, "# A\n\nfrom elsewhere, mine\n");
    expect(await documents().saveFileContent(note, note)).toBe(true);
    expect(watched.backups).toEqual(["# A\n\nfrom elsewhere\n\nagain\n"]);
  });

  it("should let keys the replaced editor reports late win, rebuild the editor from them, and keep the disk's version", async () => {
    const watched = await openNoteAndWatch();
    watched.otherProgramWrites(note, "# A\n\nfrom elsewhere\n");
    await settle();
    // The editor built on the old text reports a key typed just before it went away.
    documents().keepEditsOverDiskVersion(note, note, "# A\nlate key\n");
    expect(documents()).toMatchObject({ contents: { [note]: "# A\nlate key\n" }, diskRevisions: { [note]: 2 }, changedOnDiskPaths: [note] });
    expect(await documents().saveFileContent(note, note)).toBe(true);
    expect(watched.backups).toEqual(["# A\n\nfrom elsewhere\n"]);
    expect(watched.host.texts.get(note)).toBe("# A\nlate key\n");
  });

  it("should keep unsaved edits and back the other version up before the next save overwrites it", async () => {
    const watched = await openNoteAndWatch();
    documents().updateContent(note, "# A\n\nmine\n");
    watched.otherProgramWrites(note, "# A\n\ntheirs\n");
    await settle();
    expect(documents()).toMatchObject({ contents: { [note]: "# A\n\nmine\n" }, saveStatus: "external-changed" });
    expect(await documents().saveFileContent(note, note)).toBe(true);
    expect(watched.backups).toEqual(["# A\n\ntheirs\n"]);
    documents().updateContent(note, "# A\n\nmine again\n");
    await documents().saveFileContent(note, note);
    expect(watched.backups).toHaveLength(1);
    expect(watched.host.texts.get(note)).toBe("# A\n\nmine again\n");
  });

  it.each([
    ["a failed backup stops the save and keeps the edits", (watched: Watched) => watched.failBackups("No space left on device (os error 28)"), false, "error"],
    ["a file that is gone has nothing to keep", (watched: Watched) => watched.otherProgramDeletes(note), true, "saved"],
  ])("%s", async (_case, arrange, written, status) => {
    const watched = await openNoteAndWatch();
    documents().updateContent(note, "# A\n\nmine\n");
    watched.otherProgramWrites(note, "# A\n\ntheirs\n");
    await settle();
    arrange(watched);
    expect(await documents().saveFileContent(note, note)).toBe(written);
    expect(watched.host.texts.get(note)).toBe(written ? "# A\n\nmine\n" : "# A\n\ntheirs\n");
    expect(watched.backups).toEqual([]);
    expect(documents()).toMatchObject({ saveStatus: status, contents: { [note]: "# A\n\nmine\n" } });
  });

  it("should have the editor report keys it holds back before following the disk", async () => {
    let unreported: string | null = "# A\n\ntyped, not yet reported\n";
    const watched = await openNoteAndWatch(() => {
      if (unreported !== null) documents().updateContent(note, unreported);
      unreported = null;
    });
    watched.otherProgramWrites(note, "# A\n\ntheirs\n");
    await settle();
    expect(documents()).toMatchObject({ contents: { [note]: "# A\n\ntyped, not yet reported\n" }, changedOnDiskPaths: [note] });
    expect(documents().diskRevisions[note]).toBeUndefined();
  });

  it("should keep keys typed while the new text was read", async () => {
    const watched = await openNoteAndWatch();
    const held = deferred<string>();
    watched.host.overrides.set("read_text_file", () => held.promise);
    watched.otherProgramWrites(note, "# A\n\ntheirs\n");
    await settle();
    documents().updateContent(note, "# A\n\ntyped\n");
    held.resolve("# A\n\ntheirs\n");
    await flushPromises();
    expect(documents()).toMatchObject({ contents: { [note]: "# A\n\ntyped\n" }, changedOnDiskPaths: [note] });
  });
});
