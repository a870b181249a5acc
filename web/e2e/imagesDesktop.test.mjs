// Pictures and the toolbar in the engine users run (WebKitGTK), the real window over WebDriver:
// a note's pictures load through the app's own scheme, one outside the roots shows its alt
// text, a comment is not shown, and every formatting command stays reachable at 1440 and 1024 px.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { eventually } from "./support/editorSupport.mjs";
import { toolbarReachScript, unreachableCount } from "./support/toolbarReach.mjs";
import { startDesktopWindow, webDriverAvailable } from "./support/webDriver.mjs";
import { seededRoots } from "./support/workspaceSeed.mjs";

const screenshots = fileURLToPath(new URL("./screenshots/", import.meta.url));
const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEElEQVR4nGM4kWIERww4OQBHKhBpqqu7qgAAAABJRU5ErkJggg==", "base64");
const scriptedSvg = `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><script>parent.svgRan = true</script><rect width="40" height="20" fill="#c86432"/></svg>`;

async function waitFor(window, script, what, timeoutMs = 20_000) {
  await eventually(() => window.execute(script), what, timeoutMs);
}

test("the desktop window shows a note's pictures and reaches every toolbar command", { skip: !webDriverAvailable() && "WebKitWebDriver is not installed" }, async (t) => {
  let workspace = "";
  const settings = (folders) => {
    workspace = folders.workspace;
    return seededRoots(["Notes"])(folders);
  };
  // Written once the settings have named the workspace, so the note can hold absolute paths.
  const notes = {
    "Notes/img/arch.png": png,
    "Notes/img/scripted.svg": scriptedSvg,
    "outside/secret.png": png,
    get "Notes/图文.md"() {
      const root = path.join(workspace, "Notes");
      return ["# 图文", "", "![架构图](./img/arch.png)", "", `![根内图](${root}/img/arch.png)`, "", `![外图](${workspace}/outside/secret.png)`, "", "![矢量图](img/scripted.svg)", "", "<!--introduced_in=v0.10.0-->", "正文", ""].join("\n");
    },
  };
  const window = await startDesktopWindow({ settings, notes, screen: "1600x1000x24" });
  t.after(() => window.stop());

  await waitFor(window, "return document.querySelectorAll('.file-card').length >= 1", "the cards");
  await window.execute(`[...document.querySelectorAll('.file-card')].find((card) => card.querySelector('.file-card-name')?.textContent === '图文')?.click()`);
  await waitFor(window, "return document.querySelector('.markdown-editor-frame:not(.is-preparing) .ProseMirror') !== null", "the editor");
  const loaded = "return [...document.querySelectorAll('.milkdown-host img[src]')].filter((image) => image.complete && image.naturalWidth > 0).length";
  await waitFor(window, `${loaded} === 3`, "three pictures loaded");
  await waitFor(window, "return document.querySelector('.milkdown-host .is-missing-image')?.dataset.alt === '外图'", "the alt text of the outside picture");
  assert.equal(await window.execute("return window.svgRan === undefined"), true);
  assert.equal(await window.execute("return document.querySelector('.milkdown-host span[data-type=html]').getClientRects().length"), 0);

  // Editing, so the toolbar is live.
  await window.execute(`
    document.querySelector('.paper').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    document.querySelector('.milkdown-host .ProseMirror').focus();
  `);
  await waitFor(window, "return document.querySelector('.toolbar-strip button')?.disabled === false", "the toolbar enabled");
  for (const width of [1440, 1024]) {
    await window.setWindowSize(width, 860);
    await waitFor(window, `return Math.abs(window.innerWidth - ${width}) < 40`, `a ${width} px window`);
    const reach = await window.execute(toolbarReachScript);
    assert.equal(reach.count, 18);
    assert.equal(unreachableCount(reach), 0, `${width}: shown ${reach.whole.join(",")}; offered ${reach.offered.join(",")}`);
    await window.screenshot(path.join(screenshots, `desktop-toolbar-${width}.png`));
  }
});
