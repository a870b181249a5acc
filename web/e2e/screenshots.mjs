// Screenshots of the main states in Chromium, browser mode, for looking at: node e2e/screenshots.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./support/chromium.mjs";
import { startStaticSite } from "./support/staticSite.mjs";

const folder = fileURLToPath(new URL("./screenshots/", import.meta.url));
const chromium = await launchChromium();
const site = await startStaticSite();
const page = await chromium.context.newPage();
const shot = (name) => page.screenshot({ path: path.join(folder, `chromium-${name}.png`) });
try {
  await page.goto(site.url);
  await page.locator(".file-card.is-active").waitFor();
  await page.waitForTimeout(600);
  await shot("root");
  await page.locator(".file-card").first().hover();
  await page.getByRole("button", { name: "全部文件", exact: true }).click();
  await page.waitForTimeout(600);
  await shot("all-files");
  await page.locator(".file-card").nth(1).click({ button: "right" });
  await shot("card-menu");
  await page.getByRole("menuitem", { name: "重命名" }).click();
  await page.waitForTimeout(100);
  await shot("rename-dialog");
  await page.keyboard.press("Escape");
  await page.locator(".sort-button").click();
  await shot("sort-menu");
  await page.keyboard.press("Escape");
  await page.mouse.click(700, 600);
  await page.getByRole("button", { name: "排版设置" }).click();
  await shot("typography");
  await page.mouse.click(700, 600);
  await page.getByRole("button", { name: "暖纸" }).click();
  await page.getByRole("button", { name: "折叠资料夹栏" }).click();
  await page.waitForTimeout(300);
  await shot("collapsed-yellow");
  await page.getByRole("button", { name: "展开资料夹栏" }).click();
  await page.locator(".recently-deleted-entry").click();
  await page.waitForTimeout(300);
  await shot("recently-deleted");
} finally {
  await page.close();
  await site.close();
  await chromium.close();
}
