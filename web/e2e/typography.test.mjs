// The chosen body size carries every text element of the paper with it, and bold is the body's
// own face.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chromiumForTests } from "./support/chromium.mjs";
import { openNote, servedWorkspace } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const browser = chromiumForTests();

const note = ["# 大标题", "", "### 小标题", "", "正文 **加粗** 与 `代码`", "", "| 甲 | 乙 |", "| --- | --- |", "| 格 | 子 |", "", "```", "块", "```", ""].join("\n");

test("raising the body size to 16 px scales bold, code, headings and tables with it", async (t) => {
  const serve = await servedWorkspace(t, { "Notes/排版.md": note });
  await withPage(t, browser.context, async (page) => {
    await openNote(page, serve, "排版");
    await page.getByRole("button", { name: "排版设置" }).click();
    // The font size slider, moved as React sees a user move it.
    await page.locator(".typography-slider input").first().evaluate((input) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "16");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    const sizes = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(`.milkdown-host .ProseMirror ${selector}`));
      const size = (selector) => Number.parseFloat(style(selector).fontSize);
      return {
        body: size("p"),
        bold: size("strong"),
        sameFace: style("strong").fontFamily === style("p").fontFamily,
        code: size("p code"),
        h1: size("h1"),
        h3: size("h3"),
        cell: size("td"),
        block: size("pre"),
      };
    });
    assert.deepEqual(
      { ...sizes, h1: Math.round(sizes.h1), h3: Math.round(sizes.h3), code: Math.round(sizes.code * 10) / 10, block: Math.round(sizes.block * 10) / 10 },
      { body: 16, bold: 16, sameFace: true, code: 14.4, h1: 30, h3: 20, cell: 16, block: 15.4 },
    );
  });
});
