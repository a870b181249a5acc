import { afterEach, describe, expect, it, vi } from "vitest";
import { flattenFileTree } from "../src/data/fileKinds";
import type { FileTreeNode, WorkspaceSearchResult } from "../src/data/records";
import { resetDataStores } from "../src/data/storeReset";
import { searchQuietMs, searchScopePaths, workspaceSearchStore } from "../src/data/workspaceSearchStore";
import { ALL_FILES_ID, RECENTLY_DELETED_ID, workspaceFolder } from "../src/data/workspaceTree";
import { searchHitCards, searchHitPreview } from "../src/views/fileList/searchHitCards";
import { deferred, flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

const search = () => workspaceSearchStore.getState();

function node(path: string, updatedAt: string | null = null, pinned = false, children?: FileTreeNode[]): FileTreeNode {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return {
    id: path,
    name,
    path,
    kind: children ? "directory" : "file",
    extension: children ? null : name.split(".").pop()!,
    children: children ?? null,
    updatedAt,
    createdAt: null,
    size: 1,
    pinned,
  };
}

const root = (path: string, order: number, tree: FileTreeNode[]) =>
  workspaceFolder({ id: `root:${path}`, name: path, path, order, pinned: null, hidden: null, lastOpenedAt: null, tree: null }, tree);

const folders = [
  root("/work", 1, [node("/work/w.md")]),
  root("/notes", 0, [
    node("/notes/inbox", null, false, [node("/notes/inbox/a.md"), node("/notes/inbox/cover.png"), node("/notes/inbox/run.py")]),
    node("/notes/b.txt"),
    node("/notes/inbox-old.md"),
  ]),
];

function hit(path: string, matchType: WorkspaceSearchResult["matchType"] = "exact", snippet = "line"): WorkspaceSearchResult {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { path, name, parentPath: "", extension: "md", matchType, matchCount: 1, firstMatchLine: 12, firstMatchColumn: 1, firstMatchByte: 0, snippet, updatedAt: null };
}

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
  resetDataStores();
});

describe("search scope", () => {
  it.each([
    [ALL_FILES_ID, ["/notes/inbox/a.md", "/notes/b.txt", "/notes/inbox-old.md", "/work/w.md"]],
    ["root:/notes", ["/notes/inbox/a.md", "/notes/b.txt", "/notes/inbox-old.md"]],
    ["/notes/inbox", ["/notes/inbox/a.md"]],
    ["/notes/b.txt", []],
    ["missing", []],
    [RECENTLY_DELETED_ID, null],
  ])("under %s reads listable files at every depth, roots in order", (selected, paths) => {
    expect(searchScopePaths(folders, selected)).toEqual(paths);
  });
});

describe("running the search", () => {
  it("should send one search 180 ms after the last change, and clear the hits meanwhile", async () => {
    vi.useFakeTimers();
    const host = installFakeHost(() => [hit("/notes/b.txt")]);
    for (const typed of ["任", "任务"]) {
      search().requestSearch(typed, ["/notes/b.txt"]);
      vi.advanceTimersByTime(100);
    }
    expect(search()).toMatchObject({ hits: [], searching: true });
    vi.advanceTimersByTime(searchQuietMs - 101);
    expect(host.calls).toEqual([]);
    vi.advanceTimersByTime(1);
    await flushPromises();
    expect(host.calls).toEqual([{ command: "search_workspace", args: { filePaths: ["/notes/b.txt"], query: "任务" } }]);
    expect(search()).toMatchObject({ hits: [hit("/notes/b.txt")], searching: false });
  });

  it("should ignore the result and the failure of a superseded search", async () => {
    vi.useFakeTimers();
    const answers = [deferred<WorkspaceSearchResult[]>(), deferred<WorkspaceSearchResult[]>()];
    installFakeHost(() => answers.shift()!.promise);
    const first = answers[0];
    const second = answers[1];
    search().requestSearch("alpha", ["/a.md"]);
    vi.advanceTimersByTime(searchQuietMs);
    search().requestSearch("alpha beta", ["/a.md"]);
    vi.advanceTimersByTime(searchQuietMs);
    first.resolve([hit("/old.md")]);
    await flushPromises();
    expect(search()).toMatchObject({ hits: [], searching: true });
    second.reject("boom");
    await flushPromises();
    expect(search()).toMatchObject({ hits: [], searching: false });
  });

  it.each([
    ["an empty query", "   ", ["/a.md"]],
    ["the Recently Deleted view", "alpha", null],
  ])("should clear the hits and stop for %s", async (_case, query, scope) => {
    vi.useFakeTimers();
    const host = installFakeHost(() => [hit("/a.md")]);
    search().requestSearch("alpha", ["/a.md"]);
    search().requestSearch(query, scope);
    vi.advanceTimersByTime(searchQuietMs * 2);
    await flushPromises();
    expect(host.calls).toEqual([]);
    expect(search()).toMatchObject({ hits: [], searching: false });
  });
});

describe("hits as cards", () => {
  const files = [
    ...flattenFileTree([node("/n/a.md", "2026-06-22"), node("/n/b.md", "2026-06-20"), node("/n/c.md", "2026-06-01", true)], "/n", "n"),
  ];

  it.each([
    ["name-asc", ["a.md", "b.md", "c.md"], ["c", "a", "b"]],
    ["updatedAt-desc", ["a.md", "b.md", "c.md"], ["c", "a", "b"]],
    ["name-asc", ["b.md", "a.md"], ["a", "b", "c"]],
    ["name-desc", ["c.md", "a.md"], ["c", "a", "b"]],
  ] as const)("with %s and exact hits %j orders %j", (mode, exact, order) => {
    const hits = ["/n/b.md", "/n/a.md", "/n/c.md", "/gone/x.md"].map((path) =>
      hit(path, exact.some((name) => path.endsWith(`/${name}`)) ? "exact" : "all_tokens"),
    );
    expect(searchHitCards(hits, files, mode).map((file) => file.name.replace(".md", ""))).toEqual(order);
  });

  it("should show the snippet, or the line of the hit without one", () => {
    expect(searchHitPreview(hit("/n/a.md", "exact", "计划 任务")).summary).toBe("计划 任务");
    expect(searchHitPreview(hit("/n/a.md", "exact", "")).summary).toBe("第 12 行命中");
  });
});
