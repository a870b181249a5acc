import { afterEach, describe, expect, it, vi } from "vitest";
import { lastWorkspaceStateStore } from "../src/data/lastWorkspaceStateStore";
import { resetDataStores } from "../src/data/storeReset";
import { removeFakeHost } from "./support/fakeHost";
import { installFakeDiskHost } from "./support/fakeDiskHost";

const lastState = () => lastWorkspaceStateStore.getState();

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
  resetDataStores();
});

describe("the last workspace position", () => {
  it.each([
    { stored: { selectedFilePath: "/notes/a.md", updatedAt: "2026-06-22T10:00:00.000Z" }, expected: { selectedFilePath: "/notes/a.md" } },
    { stored: null, expected: null },
    { stored: [1, 2], expected: null },
    { stored: "text", expected: null },
  ])("is read from the settings: $stored", async ({ stored, expected }) => {
    installFakeDiskHost([], { lastWorkspaceState: stored });
    resetDataStores();
    await lastState().initializeWorkspaceState();
    expect(lastState().initialized).toBe(true);
    if (expected) expect(lastState().lastWorkspaceState).toMatchObject(expected);
    else expect(lastState().lastWorkspaceState).toBeNull();
  });

  it("saves the fields over the current state and keeps every other setting", async () => {
    vi.useFakeTimers({ now: new Date("2026-06-23T08:00:00.000Z") });
    const host = installFakeDiskHost([], {
      pinnedFilePaths: ["/notes/a.md"],
      layoutDensity: "compact",
      lastWorkspaceState: { selectedFilePath: "/notes/a.md", rightEditorScrollTop: 10, updatedAt: "2026-06-22T10:00:00.000Z" },
    });
    resetDataStores();
    await lastState().initializeWorkspaceState();
    await lastState().saveLastWorkspaceState({ rightEditorScrollTop: 300, editorMode: "editing" });
    const expected = {
      selectedFilePath: "/notes/a.md",
      rightEditorScrollTop: 300,
      editorMode: "editing",
      updatedAt: "2026-06-23T08:00:00.000Z",
    };
    expect(lastState().lastWorkspaceState).toEqual(expected);
    expect(host.settings).toEqual({
      rootFolders: [],
      pinnedFilePaths: ["/notes/a.md"],
      layoutDensity: "compact",
      lastWorkspaceState: expected,
    });
  });

  it("saves once, 700 ms after the last scheduled change, with that change only", async () => {
    vi.useFakeTimers();
    const host = installFakeDiskHost([]);
    resetDataStores();
    lastState().scheduleSaveLastWorkspaceState({ rightEditorScrollTop: 1, selectedFilePath: "/a.md" });
    await vi.advanceTimersByTimeAsync(600);
    lastState().scheduleSaveLastWorkspaceState({ rightEditorScrollTop: 2 });
    await vi.advanceTimersByTimeAsync(699);
    expect(host.commands()).not.toContain("save_app_config");
    await vi.advanceTimersByTimeAsync(1);
    expect(host.commands().filter((command) => command === "save_app_config")).toHaveLength(1);
    expect(host.settings.lastWorkspaceState).toMatchObject({ rightEditorScrollTop: 2 });
    expect(host.settings.lastWorkspaceState).not.toHaveProperty("selectedFilePath");
  });
});
