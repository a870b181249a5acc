import { afterEach, describe, expect, it, vi } from "vitest";
import { fullContentStore } from "../src/data/fullContentStore";
import type { FileChunkResult } from "../src/data/records";
import { getCacheKey, readonlyReaderStore, type ReaderFile } from "../src/data/readonlyReaderStore";
import { resetDataStores } from "../src/data/storeReset";
import { deferred, flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

afterEach(() => {
  removeFakeHost();
  resetDataStores();
  vi.useRealTimers();
});

const file = (name: string, updatedAt: string | null = "t1", size: number | null = null): ReaderFile => ({
  id: `/w/${name}`,
  path: `/w/${name}`,
  updatedAt,
  size,
  createdAt: null,
});

// Files of the given sizes in bytes, cut into chunks as the host does.
function chunkingHost(sizes: Record<string, number>) {
  return installFakeHost((_command, args): FileChunkResult => {
    const path = String(args.path);
    const size = sizes[path];
    const start = Math.min(Number(args.startByte), size);
    const end = Math.min(start + Number(args.maxBytes), size);
    return { path, startByte: start, endByte: end, text: "a".repeat(end - start), eof: end >= size, createdAt: "c", updatedAt: "t1", sizeBytes: size };
  });
}

describe("full-content cache", () => {
  it("should share one read between concurrent loads and answer hits without reading", async () => {
    const read = deferred<string>();
    const host = installFakeHost(() => read.promise);
    const loads = [fullContentStore.getState().ensureFullFileLoaded(file("a.md")), fullContentStore.getState().ensureFullFileLoaded(file("a.md"))];
    read.resolve("正文");
    expect(await Promise.all(loads)).toEqual(["正文", "正文"]);
    expect(await fullContentStore.getState().ensureFullFileLoaded(file("a.md"))).toBe("正文");
    expect(host.calls).toEqual([{ command: "read_text_file", args: { path: "/w/a.md" } }]);
    expect(fullContentStore.getState().entries["/w/a.md"]).toMatchObject({ sizeBytes: 6, scrollTop: 0, updatedAt: "t1" });
  });

  it("should read again for another version of the file", async () => {
    const host = installFakeHost(() => "text");
    await fullContentStore.getState().ensureFullFileLoaded(file("a.md", "t1"));
    await fullContentStore.getState().ensureFullFileLoaded(file("a.md", "t2"));
    expect(host.calls).toHaveLength(2);
  });

  it("should read again rather than take a text of unknown version for a known one", async () => {
    const host = installFakeHost(() => "newer text");
    fullContentStore.getState().upsertContent({ path: "/w/a.md" }, "text of some version");
    expect(fullContentStore.getState().getEntry(file("a.md", "t2"))).toBeUndefined();
    expect(await fullContentStore.getState().ensureFullFileLoaded(file("a.md", "t2"))).toBe("newer text");
    expect(host.calls).toHaveLength(1);
    expect(fullContentStore.getState().getEntry({ path: "/w/a.md" })?.content).toBe("newer text");
  });

  it("should not answer a load of a newer version with a read under way for an older one", async () => {
    const reads = [deferred<string>(), deferred<string>()];
    const host = installFakeHost(() => reads[host.calls.length - 1].promise);
    const older = fullContentStore.getState().ensureFullFileLoaded(file("a.md", "t1"));
    const newer = fullContentStore.getState().ensureFullFileLoaded(file("a.md", "t2"));
    reads[0].resolve("before the other program's write");
    reads[1].resolve("after it");
    expect(await older).toBe("before the other program's write");
    expect(await newer).toBe("after it");
    expect(host.calls).toHaveLength(2);
  });

  it("should keep a failure as an error entry that is never a hit, and read again next time", async () => {
    let fail = true;
    installFakeHost(() => (fail ? Promise.reject("stream did not contain valid UTF-8") : "好了"));
    await expect(fullContentStore.getState().ensureFullFileLoaded(file("bad.md"))).rejects.toBe("stream did not contain valid UTF-8");
    expect(fullContentStore.getState().entries["/w/bad.md"]).toMatchObject({ content: "", error: "stream did not contain valid UTF-8" });
    expect(fullContentStore.getState().getEntry(file("bad.md"))).toBeUndefined();
    fail = false;
    expect(await fullContentStore.getState().ensureFullFileLoaded(file("bad.md"))).toBe("好了");
  });

  it("should evict the least recently used of eleven texts, keeping the scroll position of a replaced one", () => {
    vi.useFakeTimers();
    const cache = fullContentStore.getState();
    for (let n = 0; n < 10; n += 1) {
      cache.upsertContent(file(`${n}.md`), `text ${n}`);
      vi.advanceTimersByTime(1);
    }
    cache.updateScrollTop(file("0.md"), 120);
    vi.advanceTimersByTime(1);
    cache.upsertContent(file("10.md"), "text 10");
    expect(Object.keys(fullContentStore.getState().entries)).not.toContain("/w/1.md");
    expect(Object.keys(fullContentStore.getState().entries)).toHaveLength(10);
    cache.upsertContent(file("0.md"), "saved");
    expect(fullContentStore.getState().entries["/w/0.md"]).toMatchObject({ content: "saved", scrollTop: 120 });
  });

  it("should drop a text that arrives after its path was invalidated", async () => {
    const read = deferred<string>();
    installFakeHost(() => read.promise);
    const load = fullContentStore.getState().ensureFullFileLoaded(file("a.md"));
    fullContentStore.getState().invalidatePath("/w/a.md");
    read.resolve("old");
    expect(await load).toBe("old");
    expect(fullContentStore.getState().entries).toEqual({});
  });
});

describe("read-only reader", () => {
  it("should reuse an open view with its scroll position, and read a new version afresh", async () => {
    const host = chunkingHost({ "/w/a.md": 10 });
    const reader = readonlyReaderStore.getState();
    await reader.openReadonlyFile(file("a.md"));
    reader.updateScrollTop(file("a.md"), 300);
    await reader.openReadonlyFile(file("a.md"));
    expect(host.calls).toHaveLength(1);
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("a.md"))]).toMatchObject({ mode: "readonly", scrollTop: 300, readonlyEof: true, createdAt: "c" });
    await reader.openReadonlyFile(file("a.md", "t2"));
    expect(host.calls).toHaveLength(2);
  });

  it.each([
    [65536, 1],
    [65537, 2],
  ])("a file of %i bytes needs %i chunk reads", async (size, reads) => {
    const host = chunkingHost({ "/w/big.log": size });
    await readonlyReaderStore.getState().openReadonlyFile(file("big.log"));
    await readonlyReaderStore.getState().ensureReadonlyBytes(file("big.log"), Infinity);
    expect(host.calls).toHaveLength(reads);
    expect(host.calls[0].args).toMatchObject({ startByte: 0, maxBytes: 65536 });
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("big.log"))]).toMatchObject({ readonlyLoadedBytes: size, readonlyEof: true, sizeBytes: size });
  });

  it("should read one further chunk at a time for one version", async () => {
    chunkingHost({ "/w/big.log": 1_000_000 });
    await readonlyReaderStore.getState().openReadonlyFile(file("big.log"));
    const host = chunkingHost({ "/w/big.log": 1_000_000 });
    await Promise.all([1, 2, 3].map(() => readonlyReaderStore.getState().loadNextReadonlyChunk(file("big.log"))));
    expect(host.calls).toHaveLength(1);
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("big.log"))].readonlyChunks).toHaveLength(2);
  });

  it("should stop ensureReadonlyBytes after 12 reads", async () => {
    const host = chunkingHost({ "/w/huge.log": 100 * 65536 });
    await readonlyReaderStore.getState().openReadonlyFile(file("huge.log"));
    await readonlyReaderStore.getState().ensureReadonlyBytes(file("huge.log"), 50 * 65536);
    expect(host.calls).toHaveLength(13);
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("huge.log"))].readonlyLoadedBytes).toBe(13 * 65536);
  });

  it("should show a failed first chunk as an error and try again on the next open", async () => {
    let fail = true;
    installFakeHost((_command, args) =>
      fail ? Promise.reject("") : { path: args.path, startByte: 0, endByte: 2, text: "ok", eof: true, createdAt: null, updatedAt: null, sizeBytes: 2 },
    );
    await readonlyReaderStore.getState().openReadonlyFile(file("a.md"));
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("a.md"))]).toMatchObject({ mode: "error", error: "" });
    fail = false;
    await readonlyReaderStore.getState().openReadonlyFile(file("a.md"));
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("a.md"))]).toMatchObject({ mode: "readonly", readonlyLoadedBytes: 2 });
  });

  it("should start a forced open at the given place", async () => {
    const host = chunkingHost({ "/w/big.log": 1_000_000 });
    await readonlyReaderStore.getState().openReadonlyFile(file("big.log"), { force: true, startByte: 500_000, maxBytes: 131072, scrollTop: 40 });
    expect(host.calls[0].args).toMatchObject({ startByte: 500_000, maxBytes: 131072 });
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("big.log"))]).toMatchObject({ readonlyLoadedBytes: 631072, scrollTop: 40 });
  });

  it("should evict the least recently used of eleven views and drop a chunk that arrives after invalidation", async () => {
    vi.useFakeTimers();
    const sizes = Object.fromEntries(Array.from({ length: 11 }, (_, n) => [`/w/${n}.md`, 10]));
    chunkingHost(sizes);
    for (let n = 0; n < 11; n += 1) {
      await readonlyReaderStore.getState().openReadonlyFile(file(`${n}.md`));
      vi.advanceTimersByTime(1);
    }
    const keys = Object.keys(readonlyReaderStore.getState().entries);
    expect(keys).toHaveLength(10);
    expect(keys).not.toContain(getCacheKey(file("0.md")));

    const chunk = deferred<FileChunkResult>();
    installFakeHost(() => chunk.promise);
    const opening = readonlyReaderStore.getState().openReadonlyFile(file("late.md"));
    readonlyReaderStore.getState().invalidatePath("/w/late.md");
    chunk.resolve({ path: "/w/late.md", startByte: 0, endByte: 1, text: "x", eof: true, createdAt: null, updatedAt: null, sizeBytes: 1 });
    await opening;
    await flushPromises();
    expect(readonlyReaderStore.getState().entries[getCacheKey(file("late.md"))]).toBeUndefined();
  });
});
