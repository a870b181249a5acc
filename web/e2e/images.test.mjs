// Pictures reach the page only through the guarded image route of `quillora serve`: images in
// a note (relative, absolute inside a root) and image files show, anything outside the roots
// does not, and an SVG is an image that runs nothing.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, symlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { card, clickAfterCharacter, eventually, readyEditor } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { httpRequest, sessionCookie } from "./support/rawHttp.mjs";
import { toolbarReachScript, unreachableCount } from "./support/toolbarReach.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

// A 4 × 3 PNG.
const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEElEQVR4nGM4kWIERww4OQBHKhBpqqu7qgAAAABJRU5ErkJggg==", "base64");
const scriptedSvg = `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" onload="window.svgRan = true"><script>window.svgRan = true; parent.svgRan = true</script><rect width="40" height="20" fill="#c86432"/></svg>`;

const browser = chromiumForTests();
let serve;
let cookie;
let root;

before(async () => {
  serve = await startQuilloraServe({ settings: seededRoots(["Notes"]) });
  cookie = await sessionCookie(serve);
  root = path.join(serve.workspace, "Notes");
  const outside = path.join(serve.workspace, "outside");
  await mkdir(path.join(root, "img"), { recursive: true });
  await mkdir(outside, { recursive: true });
  await writeFile(path.join(root, "img", "arch.png"), png);
  await writeFile(path.join(root, "cover.png"), png);
  await writeFile(path.join(root, "img", "scripted.svg"), scriptedSvg);
  await writeFile(path.join(outside, "secret.png"), png);
  await symlink(path.join(outside, "secret.png"), path.join(root, "img", "escape.png"));
  await writeNotes(serve.workspace, {
    "Notes/图文.md": [
      "# 图文",
      "",
      "![架构图](./img/arch.png)",
      "",
      `![根内图](${root}/img/arch.png)`,
      "",
      `![外图](${outside}/secret.png)`,
      "",
      "![矢量图](img/scripted.svg)",
      "",
      "<!--introduced_in=v0.10.0-->",
      "正文",
      "",
    ].join("\n"),
  });
});
after(() => serve?.stop());

const imageRequest = (file, headers = { cookie }) => httpRequest(serve.port, { path: `/api/image?path=${encodeURIComponent(file)}`, headers: { host: `127.0.0.1:${serve.port}`, ...headers } });

describe("the image route", () => {
  test("serves an image inside a root with its type and no way to run script", async () => {
    for (const [file, type] of [
      ["img/arch.png", "image/png"],
      ["img/scripted.svg", "image/svg+xml"],
    ]) {
      const answer = await imageRequest(path.join(root, file));
      assert.equal(answer.status, 200, file);
      assert.equal(answer.headers["content-type"], type);
      assert.equal(answer.headers["x-content-type-options"], "nosniff");
      assert.match(answer.headers["content-security-policy"], /default-src 'none'.*sandbox/);
    }
  });

  test("answers 404 outside the roots, through a link out, and for what is not an image; 403 without the session", async () => {
    for (const file of [path.join(serve.workspace, "outside", "secret.png"), path.join(root, "img", "escape.png"), path.join(root, "图文.md"), path.join(root, "..", "outside", "secret.png")]) {
      assert.equal((await imageRequest(file)).status, 404, file);
    }
    assert.equal((await imageRequest(path.join(root, "img", "arch.png"), {})).status, 403);
  });
});

describe("pictures on the page", () => {
  const loadedImages = (page, selector) =>
    page.evaluate((selector) => [...document.querySelectorAll(selector)].filter((image) => image.complete && image.naturalWidth > 0).map((image) => image.getAttribute("src")), selector);

  test("a note shows its relative, absolute and SVG pictures, the alt text of one outside the roots, and no comment", async (t) => {
    await withPage(t, browser.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "图文").click();
      const editor = await readyEditor(page);
      await eventually(async () => (await loadedImages(page, ".milkdown-host img[src]")).length === 3, "three pictures loaded");
      const shown = await loadedImages(page, ".milkdown-host img[src]");
      assert.deepEqual(shown.map((src) => decodeURIComponent(src.replace("/api/image?path=", ""))), [`${root}/img/arch.png`, `${root}/img/arch.png`, `${root}/img/scripted.svg`]);
      await eventually(async () => (await page.locator(".milkdown-host .is-missing-image").count()) === 1, "the outside picture marked missing");
      assert.equal(await page.locator(".milkdown-host .is-missing-image").getAttribute("data-alt"), "外图");
      assert.equal(await page.evaluate(() => window.svgRan), undefined);
      assert.ok(await editor.isVisible());
      // The comment stays in the file and out of sight.
      assert.equal(await page.locator(".milkdown-host span[data-type=html]").count(), 1);
      assert.equal(await page.locator(".milkdown-host span[data-type=html]").isVisible(), false);
    });
  });

  test("an SVG opened on its own is a sandboxed image: its script does not run", async (t) => {
    await withPage(t, browser.context, async (page) => {
      await page.goto(serve.address);
      await page.goto(`${serve.origin}/api/image?path=${encodeURIComponent(path.join(root, "img", "scripted.svg"))}`);
      assert.equal(await page.evaluate(() => window.svgRan), undefined);
    });
  });

  test("an image file opens as the image", async (t) => {
    await withPage(t, browser.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "cover").click();
      await eventually(async () => (await loadedImages(page, ".image-preview img")).length === 1, "the image file shown");
    });
  });
});

describe("the formatting toolbar", () => {
  const allControls = 18;

  for (const width of [1440, 1024, 900]) {
    test(`every command is reachable at ${width} px`, async (t) => {
      await withPage(t, browser.context, async (page) => {
        await page.setViewportSize({ width, height: 800 });
        await page.goto(serve.address);
        await card(page, "图文").click();
        await readyEditor(page);
        await clickAfterCharacter(page, "正文", 0);
        await eventually(async () => !(await page.locator(".toolbar-strip button").first().isDisabled()), "the toolbar enabled");
        const reach = await page.evaluate(`(() => { ${toolbarReachScript} })()`);
        assert.equal(reach.count, allControls);
        assert.equal(unreachableCount(reach), 0, `shown ${reach.whole.join(",")}; offered ${reach.offered.join(",")}`);
        if (width <= 1024) assert.ok(reach.whole.length < allControls, "a narrow window cuts some off");
        if (process.env.QUILLORA_SCREENSHOTS) await page.screenshot({ path: `${process.env.QUILLORA_SCREENSHOTS}/toolbar-${width}.png` });
      });
    });
  }

  test("a vertical wheel scrolls the strip sideways", async (t) => {
    await withPage(t, browser.context, async (page) => {
      await page.setViewportSize({ width: 1024, height: 800 });
      await page.goto(serve.address);
      await card(page, "图文").click();
      await readyEditor(page);
      const strip = page.locator(".toolbar-strip");
      const box = await strip.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel(0, 200);
      await eventually(async () => (await strip.evaluate((element) => element.scrollLeft)) > 0, "the strip scrolled sideways");
    });
  });
});
