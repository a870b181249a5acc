// A save rewrites only what the user changed, end to end against `quillora serve`: clicking into a
// note writes nothing, and a typed word changes its own line and no other byte of the file.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, clickAfterCharacter, openNote, openPlainText, recordCommands, servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const chromium = chromiumForTests();

// A note in the style of many written elsewhere: a byte-order mark, CRLF, a setext title, a
// reference link, an image with alt text, a run of blank lines, an HTML block and "*" bullets at
// the end (where the editor adds an empty paragraph once the note is clicked).
const note = [
  "\uFEFFTitle",
  "=====",
  "",
  "See [the guide][].",
  "",
  "[the guide]: https://example.com/guide",
  "",
  '![架构图](arch.png "图一")',
  "",
  "正文文字",
  "",
  "",
  "",
  "",
  "<div>块</div>",
  "",
  "* 甲",
  "    * 乙",
  "",
].join("\r\n");

describe("saving what the user changed", () => {
  test("a click into a note, and the wait past the autosave, write nothing", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/styled.md": note });
    await withPage(t, chromium.context, async (page) => {
      const commands = recordCommands(page);
      await openNote(page, serve, "styled");
      await clickAfterCharacter(page, "正文文字", 1);
      await page.locator(".milkdown-host .ProseMirror[contenteditable='true']").waitFor();
      await page.locator(".milkdown-image-block").first().click();
      await page.waitForTimeout(3500);
      assert.deepEqual(commands.filter((call) => call.command === "write_text_file"), []);
      assert.equal(await readFile(path.join(serve.workspace, "Notes", "styled.md"), "utf8"), note);
    });
  });

  test("a typed word changes its own line only, in the file's line endings", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/styled.md": note });
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "styled");
      await clickAfterCharacter(page, "正文文字", 1);
      await page.keyboard.type("★");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      assert.equal(await readFile(path.join(serve.workspace, "Notes", "styled.md"), "utf8"), note.replace("正文文字", "正文★文字"));
    });
  });

  test("a plain-text file keeps its CRLF line breaks", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/data.yaml": "EDITME\r\nalpha\r\n" });
    await withPage(t, chromium.context, async (page) => {
      await openPlainText(page, serve, "data");
      await page.keyboard.press("Control+Home");
      await page.keyboard.press("End");
      await page.keyboard.type("Z");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      assert.equal(await readFile(path.join(serve.workspace, "Notes", "data.yaml"), "utf8"), "EDITMEZ\r\nalpha\r\n");
    });
  });
});
