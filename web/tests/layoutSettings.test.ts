import { afterEach, describe, expect, it } from "vitest";
import { defaultEditorLayout, layoutSettingsStore } from "../src/data/layoutSettingsStore";
import { resetDataStores } from "../src/data/storeReset";
import { installFakeHost, removeFakeHost } from "./support/fakeHost";

afterEach(() => {
  removeFakeHost();
  resetDataStores();
});

describe("layout settings", () => {
  it.each([
    ["a finite number wins, a text does not", { fontSize: 16, lineHeight: "1.5" }, { fontSize: 16, lineHeight: 0.6 }],
    ["a missing record keeps every default", null, {}],
    ["non-finite numbers fall back", { letterSpacing: null, horizontalPadding: 1e400 }, {}],
  ])("should load the typography field by field: %s", async (_, stored, expected) => {
    installFakeHost((command) => (command === "load_app_config" ? { rootFolders: [], customEditorLayout: stored } : null));
    await layoutSettingsStore.getState().initializeSettings();
    expect(layoutSettingsStore.getState().customEditorLayout).toEqual({ ...defaultEditorLayout, ...expected });
    expect(layoutSettingsStore.getState().layoutDensity).toBe("comfortable");
  });

  it("should keep the defaults when the settings cannot be read", async () => {
    installFakeHost(() => {
      throw "Permission denied (os error 13)";
    });
    await layoutSettingsStore.getState().initializeSettings();
    expect(layoutSettingsStore.getState().customEditorLayout).toEqual(defaultEditorLayout);
  });

  it("should save the typography and density over the stored settings", async () => {
    const host = installFakeHost((command) =>
      command === "load_app_config" ? { rootFolders: [{ id: "/r" }], layoutDensity: "compact", pinnedFilePaths: ["/r/a.md"] } : null,
    );
    await layoutSettingsStore.getState().initializeSettings();
    layoutSettingsStore.getState().setCustomEditorLayout({ fontSize: 18 });
    await layoutSettingsStore.getState().saveCustomEditorLayoutAsDefault();
    const saved = host.calls.find((call) => call.command === "save_app_config")?.args.config as Record<string, unknown>;
    expect(saved).toMatchObject({
      rootFolders: [{ id: "/r" }],
      pinnedFilePaths: ["/r/a.md"],
      layoutDensity: "compact",
      customEditorLayout: { ...defaultEditorLayout, fontSize: 18 },
    });
  });
});
