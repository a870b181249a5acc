// The real command client in a page served by `quillora serve`: every host command once, each
// answer checked against the record the front end believes it gets.
import { before, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { bundleAsGlobal } from "./support/bundleModule.mjs";
import { chromiumForTests } from "./support/chromium.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";

function settingsWithWorkspace({ workspace }) {
  return {
    rootFolders: [{ id: workspace, name: "工作区", path: workspace, order: 0, pinned: null, hidden: null, lastOpenedAt: null, tree: null }],
    selectedRootFolderId: workspace,
  };
}

const chromium = chromiumForTests();
let clientScript;
before(async () => {
  clientScript = await bundleAsGlobal("e2e/support/clientUnderTest.ts", "quilloraClientUnderTest");
});

// Runs in the page: each step calls the client once and records its outcome and, for an
// answer, how it differs from the expected record.
async function driveEveryCommand(workspace) {
  const { commandClient: client, shapes } = window.quilloraClientUnderTest;
  const node = shapes.recordOf(shapes.fileTreeNodeShape);
  const listOf = (shape) => ({ listOf: shape });
  const outcomes = {};
  async function step(name, shape, run) {
    try {
      const value = await run();
      outcomes[name] = { value, problems: shape ? shapes.shapeProblems(value, shape, name) : [] };
    } catch (error) {
      outcomes[name] = { error: typeof error === "string" ? error : `not a message: ${error}` };
    }
    return outcomes[name].value;
  }

  try {
    await runSteps();
  } catch (error) {
    outcomes.stoppedEarly = { error: String(error) };
  }
  return outcomes;

  async function runSteps() {
  await step("loadAppConfig", shapes.recordOf(shapes.appConfigShape), () => client.loadAppConfig());
  await step("saveAppConfig", null, () => client.saveAppConfig({ editorTheme: "night", selectedRootFolderId: undefined }));
  await step("selectRootFolder", shapes.recordOf(shapes.rootFolderShape), () => client.selectRootFolder());
  await step("selectParentFolder", "string", () => client.selectParentFolder());
  await step("createRootFolder", shapes.recordOf(shapes.rootFolderShape), () => client.createRootFolder(workspace, "新资料夹"));
  const folder = await step("createChildFolder", node, () => client.createChildFolder(workspace, "子文件夹"));
  const note = await step("createFile", node, () => client.createFile(workspace, "笔记.md"));
  const dated = await step("createUniqueMarkdownFile", node, () => client.createUniqueMarkdownFile(workspace));
  await step("writeTextFile", shapes.recordOf(shapes.saveResultShape), () => client.writeTextFile(note.path, "# 标题\n\n第一段 alpha\n第二段 beta\n"));
  await step("readTextFile", "string", () => client.readTextFile(note.path));
  await step("readFileChunk", shapes.recordOf(shapes.fileChunkShape), () => client.readFileChunk(note.path, 10));
  await step("readFilePreview", shapes.recordOf(shapes.filePreviewShape), () => client.readFilePreview(note.path));
  await step("searchWorkspace", listOf(shapes.recordOf(shapes.searchResultShape)), () => client.searchWorkspace([note.path], " beta alpha "));
  await step("backupTextFile", "string", () => client.backupTextFile(note.path));
  const renamed = await step("renamePath", "string", () => client.renamePath(note.path, "改名.md"));
  const copy = await step("duplicateFile", node, () => client.duplicateFile(renamed));
  await step("movePath", "string", () => client.movePath(renamed, folder.path));
  await step("deleteEmptyFileIfExists", "boolean", () => client.deleteEmptyFileIfExists(dated.path));
  await step("readDirectoryTree", listOf(node), () => client.readDirectoryTree(workspace));
  const deleted = await step("moveToRecentlyDeleted", shapes.recordOf(shapes.deletedFileShape), () => client.moveToRecentlyDeleted(copy.path, workspace));
  await step("listRecentlyDeleted", listOf(shapes.recordOf(shapes.deletedFileShape)), () => client.listRecentlyDeleted([workspace]));
  await step("restoreDeletedFile", shapes.recordOf(shapes.deletedFileShape), () => client.restoreDeletedFile(deleted.id, workspace));
  const again = await client.moveToRecentlyDeleted(copy.path, workspace);
  await step("permanentlyDeleteTrashItem", null, () => client.permanentlyDeleteTrashItem(again.id, workspace));
  const stop = await step("watchPaths", null, () => client.watchPaths([workspace], () => {}));
  outcomes.watchPaths.value = typeof stop;
  stop?.();
  await step("revealInFinder", null, () => client.revealInFinder(`${workspace}/不存在`));
  await step("openExternalUrl", null, () => client.openExternalUrl("ftp://example.com/a"));
  await step("loadAppConfigAfterSave", null, () => client.loadAppConfig());
  }
}

test("the command client drives every host command and gets the records it expects", async (t) => {
  const serve = await startQuilloraServe({ settings: settingsWithWorkspace });
  t.after(() => serve.stop());
  await withPage(t, chromium.context, async (page) => {
    await page.goto(serve.address);
    await page.evaluate(clientScript);
    const outcomes = await page.evaluate(driveEveryCommand, serve.workspace);
    assert.equal(outcomes.stoppedEarly, undefined, JSON.stringify(outcomes, null, 1));

    const hostFunctions = await page.evaluate(() =>
      // Not commands of their own: resetAppConfig is a second way to save_app_config, fileIdentity
      // a short read_file_chunk, workspaceImageUrl the address of the image route.
      Object.keys(window.quilloraClientUnderTest.commandClient).filter(
        (name) => !["isHostAvailable", "markRecentWrite", "wasRecentlyWritten", "isOwnWriteEcho", "wasRecentlyMoved", "resetAppConfig", "fileIdentity", "workspaceImageUrl"].includes(name),
      ),
    );
    assert.equal(hostFunctions.length, 26);
    assert.deepEqual(hostFunctions.filter((name) => !(name in outcomes)), [], "every host command is driven");
    const noDisplay = "没有可用的图形显示，无法打开文件夹选择器";
    const expectedFailures = { selectRootFolder: noDisplay, selectParentFolder: noDisplay, openExternalUrl: "只允许打开 http、https 或 mailto 链接" };
    for (const [name, outcome] of Object.entries(outcomes)) {
      if (name in expectedFailures) assert.equal(outcome.error, expectedFailures[name], name);
      else {
        assert.equal(outcome.error, undefined, `${name} failed: ${outcome.error}`);
        assert.deepEqual(outcome.problems, [], name);
      }
    }

    const workspace = serve.workspace;
    assert.equal(outcomes.readTextFile.value, "# 标题\n\n第一段 alpha\n第二段 beta\n");
    assert.deepEqual(outcomes.readFileChunk.value, { ...outcomes.readFileChunk.value, startByte: 10, text: "第一段 alpha\n第二段 beta\n", eof: true });
    assert.equal(outcomes.readFilePreview.value.title, "标题");
    assert.equal(outcomes.searchWorkspace.value[0].matchType, "all_tokens");
    assert.equal(outcomes.renamePath.value, path.join(workspace, "改名.md"));
    assert.equal(outcomes.duplicateFile.value.name, "改名 副本.md");
    assert.equal(outcomes.movePath.value, path.join(workspace, "子文件夹", "改名.md"));
    assert.equal(outcomes.deleteEmptyFileIfExists.value, true);
    assert.equal(outcomes.restoreDeletedFile.value.originalPath, path.join(workspace, "改名 副本.md"));
    assert.equal(outcomes.watchPaths.value, "function");

    const settings = outcomes.loadAppConfigAfterSave.value;
    assert.equal(settings.editorTheme, "night");
    assert.equal(settings.selectedRootFolderId, null, "a key saved as undefined is cleared");
    assert.deepEqual(settings.rootFolders.map((root) => root.path), [workspace], "the roots survive a partial save");
    assert.match(await readFile(serve.settingsFile, "utf8"), /"editorTheme": "night"/);
  });
});
