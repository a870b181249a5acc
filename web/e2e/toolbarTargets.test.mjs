// Which surface the toolbar and the templates act on, and what a click on a link does, end to
// end in Chromium against `quillora serve` on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { card, clickAfterCharacter, eventually, openNote, servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const chromium = chromiumForTests();

const toolButton = (page, label) => page.getByRole("button", { name: label, exact: true });

describe("the toolbar's target", () => {
  test("a plain-text file takes the toolbar's commands and a template once it is being edited", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/plan.txt": "甲乙丙\n第二行\n" });
    const file = path.join(serve.workspace, "Notes", "plan.txt");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "plan").click();
      const area = page.locator(".plain-text-editor textarea");
      await area.waitFor();
      await area.click();
      await area.evaluate((field) => field.setSelectionRange(1, 2));
      await toolButton(page, "加粗").click();
      await toolButton(page, "有序列表").click();
      await toolButton(page, "文本模板").click();
      await page.locator(".template-name", { hasText: "TEXT 基础模板" }).click();
      const expected = "1. 甲**乙**丙标题：\n说明：\n备注：\n注意：\n第二行\n";
      await eventually(async () => (await readFile(file, "utf8")) === expected, "the formatted text on disk", 15_000);
    });
  });

  test("a press in the document takes the toolbar back from a template draft hidden with its menu", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/note.md": "# 标题\n\n甲乙丙丁\n" });
    const note = path.join(serve.workspace, "Notes", "note.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      // Away from the later press: two presses at one point within half a second are a double click.
      await clickAfterCharacter(page, "甲乙丙丁", 2);
      await toolButton(page, "文本模板").click();
      await page.getByRole("button", { name: "添加模板" }).click();
      const draft = page.getByPlaceholder("模板内容");
      await draft.click();
      await toolButton(page, "文本模板").click();
      await draft.waitFor({ state: "detached" });
      await clickAfterCharacter(page, "甲乙丙丁", 0);
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      await eventually(async () => (await page.evaluate(() => String(window.getSelection()))) === "乙丙", "乙丙 selected");
      await toolButton(page, "加粗").click();
      await eventually(async () => (await readFile(note, "utf8")).includes("甲**乙丙**丁"), "the bold words on disk", 15_000);
      await toolButton(page, "文本模板").click();
      assert.equal(await draft.inputValue(), "");
    });
  });
});

describe("links in a note", () => {
  test("a plain click on a link of a note not being edited opens it and leaves the note read-only", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/links.md": "# 链接\n\n见 [站点](https://example.com/page) 一文\n" });
    await withPage(t, chromium.context, async (page) => {
      // The link goes to the host's hand-off, answered here so no browser starts.
      const opened = [];
      await page.route("**/api/invoke", (route) => {
        const call = JSON.parse(route.request().postData() ?? "{}");
        if (call.command !== "open_external_url") return route.continue();
        opened.push(call.args.url);
        return route.fulfill({ status: 200, contentType: "application/json", body: "null" });
      });
      const editor = await openNote(page, serve, "links");
      await editor.locator("a", { hasText: "站点" }).click();
      await eventually(async () => opened.length === 1, "the link handed to the host");
      assert.deepEqual(opened, ["https://example.com/page"]);
      assert.equal(await page.locator(".paper.is-editing").count(), 0);
    });
  });
});
