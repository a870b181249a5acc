import { afterEach, expect, it } from "vitest";
import type { FileEntry } from "../src/data/fileKinds";
import { fullContentStore } from "../src/data/fullContentStore";
import { openDocumentStore } from "../src/data/openDocumentStore";
import { resetDataStores } from "../src/data/storeReset";
import { enterEditingFromReadonly } from "../src/views/editor/documentLifecycle";
import { deferred, flushPromises, installFakeHost, removeFakeHost } from "./support/fakeHost";

const store = () => openDocumentStore.getState();

afterEach(() => {
  removeFakeHost();
  resetDataStores();
});

it("should not put a whole text read before another program's change over the changed one already taken in", async () => {
  const path = "/w/a.md";
  const file = { id: path, path, name: "a.md", kind: "markdown", editable: true, updatedAt: "t1" } as unknown as FileEntry;
  const oldRead = deferred<string>();
  const reads = ["a", oldRead.promise, "a\nx7q\n"];
  installFakeHost((command) => (command === "read_text_file" ? reads.shift() : null));
  resetDataStores();
  await store().loadFileContent(path, path, "markdown", "t1");
  store().openFile(path);
  fullContentStore.getState().invalidatePath(path);
  // The whole text is read for editing; another program appends before the read answers.
  const entering = enterEditingFromReadonly(file, { clientX: 0, clientY: 0, textSnippet: "a" });
  store().markChangedOnDisk(path);
  await store().followDiskChange(path, path);
  oldRead.resolve("a");
  await entering;
  await flushPromises();
  expect(store().contents[path]).toBe("a\nx7q\n");
});
