import { afterEach, describe, expect, it, vi } from "vitest";
import type { FilePreviewPayload } from "../src/data/records";
import { getPreviewKey, previewStore, type PreviewFile } from "../src/data/previewStore";
import { resetDataStores } from "../src/data/storeReset";
import { deferred, flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

afterEach(() => {
  removeFakeHost();
  resetDataStores();
  vi.useRealTimers();
});

const file = (n: number, updatedAt: string | null = "2026-06-01T00:00:00+00:00"): PreviewFile => ({ id: `/w/${n}.md`, path: `/w/${n}.md`, updatedAt });
const files = Array.from({ length: 10 }, (_, n) => file(n));
const preview = (path: string): FilePreviewPayload => ({ path, title: path, summary: "摘要", createdAt: null, updatedAt: null });

// Every read waits until the test answers it.
function hostWithPendingReads() {
  const reads = new Map<string, ReturnType<typeof deferred<FilePreviewPayload>>>();
  const host = installFakeHost((_command, args) => {
    const read = deferred<FilePreviewPayload>();
    reads.set(String(args.path), read);
    return read.promise;
  });
  const started = () => host.calls.map((call) => call.args.path);
  return { reads, host, started };
}

describe("preview keys", () => {
  it("should join the path and the modification time, empty when there is none", () => {
    expect(getPreviewKey(file(1))).toBe("/w/1.md::2026-06-01T00:00:00+00:00");
    expect(getPreviewKey(file(1, null))).toBe("/w/1.md::");
  });
});

describe("the read pump", () => {
  it("should keep exactly 3 reads under way, started in request order", async () => {
    const { reads, host, started } = hostWithPendingReads();
    previewStore.getState().ensurePreviews(files, 0, 10);
    await flushPromises();
    expect(started()).toEqual(["/w/0.md", "/w/1.md", "/w/2.md"]);
    expect(host.calls[0].args).toEqual({ path: "/w/0.md", maxBytes: 4096, maxLines: 2 });
    expect(Object.values(previewStore.getState().previews).every((entry) => entry.status === "loading")).toBe(true);

    reads.get("/w/1.md")!.resolve(preview("/w/1.md"));
    await flushPromises();
    expect(started()).toEqual(["/w/0.md", "/w/1.md", "/w/2.md", "/w/3.md"]);
    expect(previewStore.getState().previews[getPreviewKey(files[1])]).toMatchObject({ status: "loaded", preview: preview("/w/1.md") });
  });

  it("should read a version once while it is asked for again, and retry it after an error", async () => {
    const { reads, started } = hostWithPendingReads();
    previewStore.getState().loadPreview(files[0]);
    previewStore.getState().loadPreview(files[0]);
    await flushPromises();
    expect(started()).toEqual(["/w/0.md"]);
    reads.get("/w/0.md")!.reject("文件不存在");
    await flushPromises();
    expect(previewStore.getState().previews[getPreviewKey(files[0])]).toMatchObject({ status: "error", error: "文件不存在" });
    previewStore.getState().loadPreview(files[0]);
    expect(started()).toEqual(["/w/0.md", "/w/0.md"]);
  });

  it("should read a saved file afresh under its new time once its preview was removed", async () => {
    installFakeHost((_command, args) => preview(String(args.path)));
    previewStore.getState().loadPreview(file(1, "t1"));
    await flushPromises();
    previewStore.getState().removePreview("/w/1.md");
    expect(previewStore.getState().previews).toEqual({});
    previewStore.getState().loadPreview(file(1, "t2"));
    await flushPromises();
    expect(Object.keys(previewStore.getState().previews)).toEqual(["/w/1.md::t2"]);
  });

  it("should answer from the sample workspace in browser mode", async () => {
    const welcome = { id: "file-welcome", path: "/Users/demo/Documents/Quillora Notes/Inbox/欢迎使用 Quillora.md", updatedAt: null };
    previewStore.getState().loadPreview(welcome);
    await flushPromises();
    expect(previewStore.getState().previews[getPreviewKey(welcome)]).toMatchObject({ status: "loaded", preview: { title: "欢迎使用 Quillora" } });
  });
});

describe("eager requests for a while", () => {
  it("should request only the first 3 files with a duration of 0", async () => {
    vi.useFakeTimers();
    const { started } = hostWithPendingReads();
    previewStore.getState().ensurePreviewsForDuration(files, 0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(Object.keys(previewStore.getState().previews)).toHaveLength(3);
    expect(started()).toHaveLength(3);
  });

  it("should queue 3 more every 50 ms, in list order", async () => {
    vi.useFakeTimers();
    hostWithPendingReads();
    previewStore.getState().ensurePreviewsForDuration(files, 500);
    expect(Object.keys(previewStore.getState().previews)).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(50);
    expect(Object.keys(previewStore.getState().previews)).toHaveLength(6);
    await vi.advanceTimersByTimeAsync(100);
    expect(Object.keys(previewStore.getState().previews)).toEqual(files.map(getPreviewKey));
  });
});
