// Not one typed word lost: each way keys used to go missing, in Chromium on `quillora serve`.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { appendFile, readFile, readdir, rename, rm } from "node:fs/promises";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, card, clickAfterCharacter, eventually, openNote, readyEditor, servedWorkspace, toast } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";

const chromium = chromiumForTests();
const notes = { "Notes/note.md": "# 笔记\n\n开头的话\n", "Notes/other.md": "# 另一篇\n" };

const onDisk = (file) => readFile(file, "utf8").catch(() => null);
const newNotesIn = async (folder, known) => (await readdir(folder)).filter((name) => name.endsWith(".md") && !known.includes(name));

async function typeIntoNote(page, serve, words) {
  await openNote(page, serve, "note");
  await clickAfterCharacter(page, "开头的话", 3);
  await page.keyboard.type(words);
}

describe("keys typed just before leaving the note", () => {
  // A click as soon as the keys are out, without the wait a locator's click makes first.
  async function clickCardAt(page, title) {
    const box = await card(page, title).boundingBox();
    return () => page.mouse.click(box.x + 24, box.y + 12);
  }

  for (const delayMs of [0, 50]) {
    test(`clicking the open card ${delayMs} ms after the last key saves it, and the badge never claims it saved before`, async (t) => {
      const serve = await servedWorkspace(t, notes);
      const note = path.join(serve.workspace, "Notes", "note.md");
      await withPage(t, chromium.context, async (page) => {
        await typeIntoNote(page, serve, "P");
        await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 6000 });
        const clickOpenCard = await clickCardAt(page, "note");
        await page.keyboard.type("Q");
        await page.waitForTimeout(delayMs);
        await clickOpenCard();
        for (let look = 0; look < 30; look += 1) {
          const saved = (await badge(page).textContent()) === "已保存";
          if (saved) assert.ok((await onDisk(note)).includes("开头的话PQ"), "已保存 shown while Q is not on disk");
          await page.waitForTimeout(100);
        }
        await eventually(async () => (await onDisk(note))?.includes("开头的话PQ"), "Q on disk");
        await card(page, "other").click();
        await card(page, "note").click();
        await page.locator(".editor-document", { hasText: "开头的话PQ" }).waitFor();
      });
    });
  }

  test("keys typed while a save is still on its way are saved as the page goes away", async (t) => {
    const serve = await servedWorkspace(t, notes);
    const note = path.join(serve.workspace, "Notes", "note.md");
    await withPage(t, chromium.context, async (page) => {
      // The first save of the note takes a second to come back.
      let saveSent;
      const firstSave = new Promise((resolve) => (saveSent = resolve));
      await page.route("**/api/invoke", async (route) => {
        if (!route.request().postData()?.includes('"write_text_file"')) return route.continue();
        await page.unroute("**/api/invoke");
        saveSent();
        await new Promise((resolve) => setTimeout(resolve, 1000));
        await route.continue().catch(() => undefined);
      });
      await typeIntoNote(page, serve, "P");
      await firstSave;
      await page.keyboard.type("Q");
      await page.reload();
      await eventually(async () => (await onDisk(note))?.includes("开头的话PQ"), "the keys typed during the save on disk", 10_000);
    });
  });

  test("a new note typed into and left 100 ms later keeps its words", async (t) => {
    const serve = await servedWorkspace(t, notes);
    const folder = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "other");
      const clickOther = await clickCardAt(page, "other");
      await page.getByRole("button", { name: "新建文档" }).click();
      await readyEditor(page);
      await page.keyboard.type("我的新想法");
      await page.waitForTimeout(100);
      await clickOther();
      await page.waitForTimeout(1000);
      const created = await newNotesIn(folder, ["note.md", "other.md"]);
      assert.equal(created.length, 1, "the new note kept");
      await eventually(async () => (await onDisk(path.join(folder, created[0])))?.includes("我的新想法"), "its words on disk");
    });
  });

  test("keys typed at once after 新建文档 all reach the new note, also when the old note had unsaved keys", async (t) => {
    const serve = await servedWorkspace(t, notes);
    const folder = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await typeIntoNote(page, serve, "旧");
      await page.getByRole("button", { name: "新建文档" }).click();
      await page.keyboard.type("TITLE OF NEW NOTE", { delay: 30 });
      await eventually(async () => (await newNotesIn(folder, ["note.md", "other.md"])).length === 1, "the new note");
      const [created] = await newNotesIn(folder, ["note.md", "other.md"]);
      await eventually(async () => (await onDisk(path.join(folder, created)))?.trim() === "TITLE OF NEW NOTE", "every key in the new note", 10_000);
      assert.ok((await onDisk(path.join(folder, "note.md"))).includes("开头的话旧"), "the old note's key");
    });
  });
});

describe("a paste or cut that comes before the browser reports the moved caret", () => {
  // The caret is moved on the page and the event sent in the same task, so the browser's report
  // of the move (a later task) cannot have come first.
  const moveCaretThenSend = (page, { from, to, send }) =>
    page.evaluate(
      ({ from, to, send }) => {
        const text = [...document.querySelectorAll(".editor-document p")].find((p) => p.textContent === "开头的话").firstChild;
        document.getSelection().setBaseAndExtent(text, from, text, to);
        const clipboardData = new DataTransfer();
        if (send === "paste") clipboardData.setData("text/plain", "粘贴");
        document.activeElement.dispatchEvent(new ClipboardEvent(send, { clipboardData, bubbles: true, cancelable: true }));
      },
      { from, to, send },
    );

  for (const { send, from, to, saved } of [
    { send: "paste", from: 4, to: 4, saved: "# 笔记\n\n开头的话粘贴\n" },
    { send: "cut", from: 2, to: 4, saved: "# 笔记\n\n开头\n" },
  ]) {
    test(`${send} acts where the caret now is`, async (t) => {
      const serve = await servedWorkspace(t, notes);
      const note = path.join(serve.workspace, "Notes", "note.md");
      await withPage(t, chromium.context, async (page) => {
        await openNote(page, serve, "note");
        await clickAfterCharacter(page, "开头的话", 0);
        await page.waitForTimeout(100);
        await moveCaretThenSend(page, { from, to, send });
        await eventually(async () => (await onDisk(note)) !== notes["Notes/note.md"], "the edit on disk");
        assert.equal(await onDisk(note), saved);
      });
    });
  }
});

describe("the link menu", () => {
  test("Enter in the address field applies the link and nothing else", async (t) => {
    const serve = await servedWorkspace(t, notes);
    const note = path.join(serve.workspace, "Notes", "note.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await clickAfterCharacter(page, "开头的话", 3);
      await page.keyboard.press("Shift+Home");
      await page.getByRole("button", { name: "链接" }).click();
      const field = page.getByRole("textbox", { name: "链接地址" });
      await field.fill("https://example.org");
      await field.press("Enter");
      await eventually(async () => (await onDisk(note))?.includes("[开头的话](https://example.org)"), "the link on disk");
      await page.waitForTimeout(3000);
      assert.equal(await onDisk(note), "# 笔记\n\n[开头的话](https://example.org)\n");
    });
  });
});

describe("another program changes the open note while it holds unsaved keys", () => {
  test("a write: the user's words are saved, the other version is backed up and named", async (t) => {
    const serve = await servedWorkspace(t, notes);
    const folder = path.join(serve.workspace, "Notes");
    const note = path.join(folder, "note.md");
    await withPage(t, chromium.context, async (page) => {
      await typeIntoNote(page, serve, " MINE");
      await page.waitForTimeout(400);
      await appendFile(note, "外部追加的一行\n");
      await eventually(async () => (await onDisk(note))?.includes("开头的话 MINE"), "the user's words on disk", 10_000);
      const [backup] = await readdir(path.join(folder, ".quillora-backup"));
      assert.ok((await readFile(path.join(folder, ".quillora-backup", backup), "utf8")).includes("外部追加的一行"), "the other version kept");
      await toast(page).filter({ hasText: backup }).waitFor();
      await card(page, "other").click();
      await card(page, "note").click();
      await page.locator(".editor-document", { hasText: "开头的话 MINE" }).waitFor();
    });
  });

  // Marks the moment another program's version makes a new editor (the old one is gone, the new
  // one not there yet); with `press`, a press lands on it then.
  const onEditorRebuilt = (page, press) =>
    page.evaluate((press) => {
      new MutationObserver((_, observer) => {
        const frame = document.querySelector(".markdown-editor-frame.is-preparing");
        if (!frame) return;
        observer.disconnect();
        const { left, top, width, height } = frame.getBoundingClientRect();
        const point = { bubbles: true, cancelable: true, clientX: left + width / 2, clientY: top + Math.min(height, 40) / 2 };
        if (press) frame.dispatchEvent(new MouseEvent("mousedown", point));
        window.editorRebuilt = true;
      }).observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["class"] });
    }, press);

  const rebuildCases = [
    ["a press that enters editing as the editor is rebuilt", async (page) => onEditorRebuilt(page, true)],
    [
      "the caret in the editor being replaced",
      async (page) => {
        await clickAfterCharacter(page, "开头的话", 3);
        await page.locator(".paper.is-editing").waitFor();
        await onEditorRebuilt(page, false);
      },
    ],
  ];
  for (const [how, before] of rebuildCases) {
    test(`another program's version rebuilds the editor: keys after ${how} are kept`, async (t) => {
      const serve = await servedWorkspace(t, notes);
      const note = path.join(serve.workspace, "Notes", "note.md");
      await withPage(t, chromium.context, async (page) => {
        await openNote(page, serve, "note");
        await before(page);
        await appendFile(note, "\n外部追加的一行\n");
        await page.waitForFunction(() => window.editorRebuilt === true);
        await page.keyboard.type("重建时的字");
        await eventually(async () => (await onDisk(note))?.includes("重建时的字"), "the keys typed as the editor was rebuilt on disk", 10_000);
        assert.ok((await onDisk(note)).includes("外部追加的一行"), "the other program's line kept");
      });
    });
  }

  const goneCases = [
    ["deleted", (folder) => rm(path.join(folder, "note.md")), "note.md", "已写回"],
    ["renamed", (folder) => rename(path.join(folder, "note.md"), path.join(folder, "renamed.md")), "renamed.md", "已写入"],
    ["moved with its folder", (folder) => rename(folder, `${folder}-moved`), null, "已写回"],
  ];
  for (const [how, change, keptIn, said] of goneCases) {
    test(`${how}: the unsaved words are written back and the user is told`, async (t) => {
      const serve = await servedWorkspace(t, notes);
      const folder = path.join(serve.workspace, "Notes");
      await withPage(t, chromium.context, async (page) => {
        await typeIntoNote(page, serve, " 没存的字");
        await page.waitForTimeout(300);
        await change(folder);
        const kept = path.join(folder, keptIn ?? "note.md");
        await eventually(async () => (await onDisk(kept))?.includes("开头的话 没存的字"), "the words on disk", 10_000);
        await toast(page).filter({ hasText: said }).waitFor();
      });
    });
  }
});

describe("settings that cannot be read", () => {
  test("a lasting notice gives the host's reason; 重置设置 sets the file aside beside itself and starts afresh", async (t) => {
    const serve = await startQuilloraServe({ settings: () => "{}" });
    t.after(() => serve.stop());
    const folder = path.dirname(serve.settingsFile);
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      const notice = page.locator(".settings-notice");
      await notice.filter({ hasText: "missing field `rootFolders`" }).waitFor();
      await page.waitForTimeout(2500);
      assert.ok(await notice.isVisible(), "the notice stays");
      assert.equal(await readFile(path.join(folder, "quillora-config.json"), "utf8"), "{}", "nothing written over it");
      await notice.getByRole("button", { name: "重置设置" }).click();
      await notice.waitFor({ state: "detached" });
      const setAside = (await readdir(folder)).filter((name) => /^quillora-config\.\d{8}-\d{6}\.json$/.test(name));
      assert.equal(setAside.length, 1);
      assert.equal(await readFile(path.join(folder, setAside[0]), "utf8"), "{}");
      assert.ok(JSON.parse(await readFile(path.join(folder, "quillora-config.json"), "utf8")).rootFolders, "readable defaults");
    });
  });
});
