// A host double with a small in-memory disk and settings file, for the workspace stores: trees
// are built from the disk on every read, so a rename or creation shows up as on a real host.
import type { AppConfig, FileTreeNode } from "../../src/data/records";
import { installFakeHost, type FakeHost } from "./fakeHost";

export interface FakeDiskHost extends FakeHost {
  disk: Map<string, "file" | "directory">;
  settings: Partial<AppConfig> & Record<string, unknown>;
  texts: Map<string, string>;
  // Answers that replace a command's own, by command name (a failure, a held answer).
  overrides: Map<string, (args: Record<string, unknown>) => unknown>;
  commands(): string[];
}

const parentOf = (path: string) => path.slice(0, path.lastIndexOf("/"));
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

function treeBelow(disk: Map<string, "file" | "directory">, folder: string): FileTreeNode[] {
  return [...disk.entries()]
    .filter(([path]) => parentOf(path) === folder)
    .sort(([a], [b]) => a.localeCompare(b))
    .map(([path, kind]) => ({
      id: path,
      name: nameOf(path),
      path,
      kind,
      extension: kind === "file" && nameOf(path).includes(".") ? nameOf(path).split(".").pop()! : null,
      children: kind === "directory" ? treeBelow(disk, path) : null,
      updatedAt: "2026-06-01T00:00:00+00:00",
      createdAt: "2026-06-01T00:00:00+00:00",
      size: 1,
      pinned: null,
    }));
}

export function rootRecord(path: string, order = 0) {
  return { id: `root:${path}`, name: nameOf(path), path, order, pinned: null, hidden: null, lastOpenedAt: null, tree: null };
}

// `paths`: files, and folders written with a trailing "/". Every root's folder must be listed.
export function installFakeDiskHost(paths: string[], settings: FakeDiskHost["settings"] = {}): FakeDiskHost {
  const disk = new Map<string, "file" | "directory">(
    paths.map((path) => (path.endsWith("/") ? [path.slice(0, -1), "directory"] : [path, "file"])),
  );
  const texts = new Map<string, string>();
  const overrides: FakeDiskHost["overrides"] = new Map();
  const state = { settings: { rootFolders: [], ...settings } as FakeDiskHost["settings"] };
  const node = (path: string) => treeBelow(disk, parentOf(path)).find((candidate) => candidate.path === path)!;
  const relocate = (oldPath: string, newPath: string) => {
    for (const [path, kind] of [...disk.entries()]) {
      if (path !== oldPath && !path.startsWith(`${oldPath}/`)) continue;
      disk.delete(path);
      disk.set(newPath + path.slice(oldPath.length), kind);
    }
    return newPath;
  };

  const fake = installFakeHost((command, args) => {
    const override = overrides.get(command);
    if (override) return override(args);
    switch (command) {
      case "load_app_config":
        return structuredClone(state.settings);
      case "save_app_config":
        state.settings = structuredClone(args.config as FakeDiskHost["settings"]);
        return null;
      case "read_directory_tree": {
        const rootPath = args.rootPath as string;
        if (disk.get(rootPath) !== "directory") throw "No such file or directory (os error 2)";
        return treeBelow(disk, rootPath);
      }
      case "create_file":
      case "create_unique_markdown_file":
      case "create_child_folder": {
        const name = (args.fileName ?? args.folderName ?? "2026年06月23日星期二.md") as string;
        const path = `${args.parentPath as string}/${name}`;
        disk.set(path, command === "create_child_folder" ? "directory" : "file");
        return node(path);
      }
      case "rename_path":
        return relocate(args.oldPath as string, `${parentOf(args.oldPath as string)}/${args.newName as string}`);
      case "move_path":
        return relocate(args.sourcePath as string, `${args.targetFolder as string}/${nameOf(args.sourcePath as string)}`);
      case "write_text_file":
        texts.set(args.path as string, args.content as string);
        disk.set(args.path as string, "file");
        return { ok: true, savedAt: "2026-06-23T08:00:00+00:00", updatedAt: "2026-06-23T08:00:00+00:00" };
      case "move_to_recently_deleted": {
        const path = args.path as string;
        for (const entry of [...disk.keys()]) if (entry === path || entry.startsWith(`${path}/`)) disk.delete(entry);
        return {
          id: `trash-${nameOf(path)}`,
          name: nameOf(path),
          kind: "file",
          originalPath: path,
          trashPath: `${args.rootPath as string}/.quillora-trash/${nameOf(path)}`,
          deletedAt: "2026-06-23T08:00:00+00:00",
          originalCreatedAt: null,
          originalUpdatedAt: null,
          extension: null,
        };
      }
      default:
        return null;
    }
  });
  return {
    ...fake,
    disk,
    texts,
    overrides,
    get settings() {
      return state.settings;
    },
    commands: () => fake.calls.map((call) => call.command),
  };
}
