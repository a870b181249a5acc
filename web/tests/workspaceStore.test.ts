import { afterEach, describe, expect, it } from "vitest";
import { workspaceStore } from "../src/data/workspaceStore";
import type { AppConfig, RootFolderPayload } from "../src/data/records";

const root = (id: string, order: number): RootFolderPayload => ({
  id,
  name: id,
  path: `/${id}`,
  order,
  pinned: null,
  hidden: null,
  lastOpenedAt: null,
  tree: null,
});

describe("workspace store loading", () => {
  afterEach(() => {
    delete window.quilloraHost;
  });

  it("should take the roots from the host's settings in their saved order", async () => {
    const config = { rootFolders: [root("b", 1), root("a", 0)] } as AppConfig;
    window.quilloraHost = {
      invoke: async <T,>(command: string) => {
        expect(command).toBe("load_app_config");
        return config as T;
      },
      listen: () => () => {},
      startDragging: async () => {},
    };
    await workspaceStore.getState().load();
    expect(workspaceStore.getState().rootFolders.map((r) => r.id)).toEqual(["a", "b"]);
    expect(workspaceStore.getState().hostAvailable).toBe(true);
  });

  it("should keep the host's message when the settings cannot be read", async () => {
    window.quilloraHost = {
      invoke: async () => {
        throw "missing field `rootFolders` at line 1 column 2";
      },
      listen: () => () => {},
      startDragging: async () => {},
    };
    await workspaceStore.getState().load();
    expect(workspaceStore.getState().error).toBe("missing field `rootFolders` at line 1 column 2");
  });
});
