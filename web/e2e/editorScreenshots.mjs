// Screenshots of the editor's states in Chromium, host mode, for looking at:
// QUILLORA_BINARY=… node e2e/editorScreenshots.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./support/chromium.mjs";
import { card, readyEditor } from "./support/editorSupport.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { showcaseNote } from "./support/showcaseNote.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const folder = fileURLToPath(new URL("./screenshots/", import.meta.url));
const serve = await startQuilloraServe({ settings: seededRoots(["Notes"]) });
await writeNotes(serve.workspace, {
  "Notes/showcase.md": showcaseNote,
  "Notes/config.json": '{\n  "title": "设置",\n  "tags": ["a", "b"]\n}\n',
  "Notes/script.py": "def main():\n    print('你好')\n".repeat(40),
});
const chromium = await launchChromium();
const page = await chromium.context.newPage();
const shot = (name) => page.screenshot({ path: path.join(folder, `chromium-editor-${name}.png`) });
try {
  await page.goto(serve.address);
  await card(page, "showcase").click();
  await page.locator(".markdown-rendered-viewer, .milkdown-host").first().waitFor();
  await shot("first-paint");
  await readyEditor(page);
  await page.waitForTimeout(300);
  await shot("readonly");
  await page.getByText("引用的一段话").click();
  await page.keyboard.type("（编辑中）");
  await page.waitForTimeout(300);
  await shot("editing");
  await page.locator(".milkdown-host p", { hasText: "重点用" }).dblclick();
  await page.getByRole("button", { name: "文字颜色" }).click();
  await shot("colour-menu");
  await page.keyboard.press("Escape");
  await page.getByRole("button", { name: "文本模板" }).click();
  await shot("templates");
  await page.mouse.click(900, 600);
  await page.getByRole("button", { name: "整理当前 Markdown" }).click();
  await page.getByRole("dialog").waitFor().catch(() => undefined);
  await page.waitForTimeout(300);
  await shot("organize");
  await page.keyboard.press("Escape");
  await page.getByRole("button", { name: "取消" }).click().catch(() => undefined);
  await card(page, "config").click();
  await page.locator(".plain-text-editor").waitFor();
  await shot("json");
  await card(page, "script").click();
  await page.locator(".readonly-plain-text").waitFor();
  await shot("code");
} finally {
  await page.close();
  await chromium.close();
  await serve.stop();
}
