// The real window in the engine users run (WebKitGTK), driven over WebDriver: it boots into the
// seeded roots and shows a folder's cards; each main state is captured as a screenshot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startDesktopWindow, webDriverAvailable } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const screenshots = fileURLToPath(new URL("./screenshots/", import.meta.url));

async function waitFor(window, script, what, timeoutMs = 20_000) {
  const start = Date.now();
  for (;;) {
    if (await window.execute(script)) return;
    if (Date.now() - start > timeoutMs) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

test("the desktop window boots into the seeded roots", { skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, async (t) => {
  const window = await startDesktopWindow({
    settings: seededRoots(["Notes", "工作手记"]),
    notes: {
      "Notes/欢迎.md": "# 欢迎\n\n第一行摘要\n第二行摘要\n",
      "Notes/计划.md": "# 计划\n\n- 写完视图\n- 截图\n",
      "Notes/Inbox/想法.md": "# 想法\n\n一条想法\n",
      "工作手记/周报.md": "# 周报\n\n本周完成\n",
    },
  });
  t.after(() => window.stop());

  await waitFor(window, "return document.querySelectorAll('[data-root-folder-id]').length === 2", "two roots");
  await waitFor(window, "return document.querySelectorAll('.file-card').length === 2", "the first root's cards");
  const titles = await window.execute(
    "return [...document.querySelectorAll('.file-card-name')].map((node) => node.textContent).sort()",
  );
  assert.deepEqual(titles, ["欢迎", "计划"].sort());
  await waitFor(window, "return document.querySelector('.file-card.is-active') !== null", "a note opened");
  await waitFor(window, "return /第一行摘要/.test(document.querySelector('.file-list-pane').textContent)", "summaries");
  await window.screenshot(path.join(screenshots, "desktop-root.png"));

  await window.execute("document.querySelector('.system-folder-row .sidebar-row-main').click()");
  await waitFor(window, "return document.querySelector('.file-list-title').textContent === '全部文件'", "all files");
  assert.equal(await window.execute("return document.querySelectorAll('.file-card').length"), 4);
  await window.screenshot(path.join(screenshots, "desktop-all-files.png"));

  await window.execute(`
    const card = document.querySelector('.file-card');
    const box = card.getBoundingClientRect();
    card.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: box.left + 40, clientY: box.top + 20 }));
  `);
  await waitFor(window, "return document.querySelector('.node-context-menu') !== null", "the card menu");
  await window.screenshot(path.join(screenshots, "desktop-card-menu.png"));
  await window.execute("document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }))");

  await window.execute("document.querySelector('.recently-deleted-entry').click()");
  await waitFor(window, "return document.querySelector('.deleted-list') !== null", "Recently Deleted");
  await window.screenshot(path.join(screenshots, "desktop-recently-deleted.png"));
});

// GNOME's setting read from a keyfile, with no session bus: the window's own fallback when no
// desktop portal answers. Changing the file is the user flipping the desktop's style.
const colorSchemeKeyfile = (scheme) => `[org/gnome/desktop/interface]\ncolor-scheme='${scheme}'\n`;

test("the window follows the desktop's dark style live and names the open note", { skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, async (t) => {
  const window = await startDesktopWindow({
    settings: seededRoots(["Notes"]),
    notes: { "Notes/欢迎.md": "# 欢迎\n\n第一行摘要\n" },
    configFiles: { "glib-2.0/settings/keyfile": colorSchemeKeyfile("prefer-dark") },
    env: { GSETTINGS_BACKEND: "keyfile" },
  });
  t.after(() => window.stop());
  const dark = "return matchMedia('(prefers-color-scheme: dark)').matches";

  await waitFor(window, "return document.querySelector('.file-card.is-active') !== null", "a note opened");
  await waitFor(window, "return document.title === '欢迎 — Quillora'", "the title naming the note");
  await waitFor(window, dark, "the dark style");
  assert.equal(await window.execute("return getComputedStyle(document.querySelector('.app-frame')).backgroundColor"), "rgb(27, 26, 24)");
  await window.screenshot(path.join(screenshots, "desktop-dark.png"));

  await writeFile(path.join(window.configHome, "glib-2.0/settings/keyfile"), colorSchemeKeyfile("prefer-light"));
  await waitFor(window, `return !(${dark.slice("return ".length)})`, "the light style again");
  await window.screenshot(path.join(screenshots, "desktop-light.png"));
});
