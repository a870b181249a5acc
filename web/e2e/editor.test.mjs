// The editor pane end to end in Chromium against `quillora serve` on a temp workspace.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdir, readFile, readdir } from "node:fs/promises";
import { exists } from "./support/fileExists.mjs";
import path from "node:path";
import { chromiumForTests } from "./support/chromium.mjs";
import { badge, card, clickAfterCharacter, eventually, openNote, openPlainText, recordCommands, servedWorkspace, toast } from "./support/editorSupport.mjs";
import { withPage } from "./support/failures.mjs";

const chromium = chromiumForTests();

describe("editing a note", () => {
  test("a click places the caret at the clicked words and the edit is saved 2.5 s after the last key", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/note.md": "# 标题\n\n甲乙丙丁戊己庚辛\n第二行\n" });
    const note = path.join(serve.workspace, "Notes", "note.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await clickAfterCharacter(page, "甲乙丙丁戊己庚辛", 3);
      await page.keyboard.type("★");
      await badge(page).filter({ hasText: "自动保存" }).waitFor();
      // A second key within 2.5 s postpones the save.
      await page.waitForTimeout(1500);
      await page.keyboard.type("☆");
      await page.waitForTimeout(1500);
      assert.equal(await readFile(note, "utf8"), "# 标题\n\n甲乙丙丁戊己庚辛\n第二行\n");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 6000 });
      assert.equal(await readFile(note, "utf8"), "# 标题\n\n甲乙丙丁★☆戊己庚辛\n第二行\n");
    });
  });

  test("a long note edited at once, while its end is still loading, is saved whole", async (t) => {
    const sections = Array.from({ length: 600 }, (_, index) => `## 第 ${index + 1} 节\n\n正文第 ${index + 1} 段，包含**加粗**的文字和更多的说明。\n`);
    const serve = await servedWorkspace(t, { "Notes/long.md": sections.join("\n") });
    const note = path.join(serve.workspace, "Notes", "long.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "long");
      await clickAfterCharacter(page, "正文第 1 段，包含", 2);
      await page.keyboard.type("★");
      await eventually(async () => (await readFile(note, "utf8")).includes("★"), "the edit on disk", 15_000);
      const saved = await readFile(note, "utf8");
      assert.ok(saved.includes("正文第★ 1 段，包含"), "the edit");
      assert.equal(saved.match(/^## 第 \d+ 节$/gm)?.length, 600, "every section");
      assert.ok(saved.trimEnd().endsWith("正文第 600 段，包含**加粗**的文字和更多的说明。"), "the end of the note");
    });
  });

  test("an edit followed at once by opening another file is saved", async (t) => {
    const sections = Array.from({ length: 3000 }, (_, index) => `## 第 ${index + 1} 节\n\n正文第 ${index + 1} 段，说明文字写在这里。\n`);
    const serve = await servedWorkspace(t, { "Notes/long.md": sections.join("\n"), "Notes/other.md": "# 另一篇\n" });
    const note = path.join(serve.workspace, "Notes", "long.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "long");
      await clickAfterCharacter(page, "正文第 1 段", 2);
      // Within the editor's pause before it reports, and while the long note is still loading.
      await page.keyboard.type("★");
      await card(page, "other").click();
      await eventually(async () => (await readFile(note, "utf8")).includes("正文第★ 1 段"), "the edit on disk", 15_000);
      assert.equal((await readFile(note, "utf8")).match(/^## 第 \d+ 节$/gm)?.length, 3000, "every section");
    });
  });

  test("a click on the read-only view of a long note enters editing at the clicked words", async (t) => {
    const sections = Array.from({ length: 4000 }, (_, index) => `## 第 ${index + 1} 节\n\n正文第 ${index + 1} 段，说明文字写在这里，让这一节足够长。\n`);
    const serve = await servedWorkspace(t, { "Notes/long.md": sections.join("\n") });
    const note = path.join(serve.workspace, "Notes", "long.md");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "long").click();
      // Whichever shows the note when the click comes, the caret lands at the clicked words.
      await page.locator(".markdown-rendered-viewer, .markdown-editor-frame:not(.is-preparing)").first().waitFor();
      await clickAfterCharacter(page, "正文第 2 段", 2);
      await page.locator(".paper.is-editing .milkdown-host:not(.is-readonly)").waitFor();
      await page.locator(".markdown-editor-frame:not(.is-preparing):not(.is-loading-rest)").waitFor({ timeout: 30_000 });
      await page.keyboard.type("★");
      await eventually(async () => (await readFile(note, "utf8")).includes("★"), "the edit on disk", 15_000);
      const saved = await readFile(note, "utf8");
      assert.ok(saved.includes("正文第★ 2 段"), "the edit at the clicked words");
      assert.equal(saved.match(/^## 第 \d+ 节$/gm)?.length, 4000, "every section");
    });
  });

  test("reopened, the app shows the note where the user had scrolled it", async (t) => {
    const sections = Array.from({ length: 400 }, (_, index) => `## 第 ${index + 1} 节\n\n正文第 ${index + 1} 段，说明文字写在这里。\n`);
    const serve = await servedWorkspace(t, { "Notes/long.md": sections.join("\n") });
    const wholeNote = ".markdown-editor-frame:not(.is-preparing):not(.is-loading-rest)";
    // The first heading whose top lies in the view.
    const topHeading = (page) =>
      page.evaluate(() => {
        const area = document.querySelector(".editor-document").getBoundingClientRect();
        return [...document.querySelectorAll(".milkdown-host h2")].find((heading) => heading.getBoundingClientRect().top >= area.top)?.textContent;
      });
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "long").click();
      await page.locator(wholeNote).waitFor();
      await page.locator(".editor-document").evaluate((area) => {
        area.scrollTop = 6000;
        area.dispatchEvent(new Event("scroll"));
      });
      const before = await topHeading(page);
      await page.waitForTimeout(1500);
      await page.reload();
      await page.locator(wholeNote).waitFor();
      await eventually(async () => (await topHeading(page)) === before, `the view back at ${before}`);
    });
  });

  test("the context menu copies the selected words and the file's path", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/note.md": "# 标题\n\n甲乙丙丁\n" });
    const note = path.join(serve.workspace, "Notes", "note.md");
    await chromium.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(serve.address).origin });
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await clickAfterCharacter(page, "甲乙丙丁", 0);
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
      for (const [item, done, expected] of [
        ["复制选中内容", "已复制选中内容", "乙丙"],
        ["复制文件路径", "已复制文件路径", note],
      ]) {
        await clickAfterCharacter(page, "甲乙丙丁", 1, { button: "right" });
        await page.getByRole("menuitem", { name: item }).click();
        await toast(page).filter({ hasText: done }).waitFor();
        assert.equal(await clipboard(), expected);
      }
    });
  });

  test("in a long note, blocks either side of where the editor groups them act as neighbours", async (t) => {
    const paragraphs = Array.from({ length: 200 }, (_, index) => `第${index + 1}段。`);
    const serve = await servedWorkspace(t, { "Notes/long.md": `${paragraphs.join("\n\n")}\n` });
    const note = path.join(serve.workspace, "Notes", "long.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "long");
      const edges = await page.locator(".editor-block-group").evaluateAll((groups) => groups.map((group) => [group.firstElementChild.textContent, group.lastElementChild.textContent]));
      assert.ok(edges.length >= 4, "the note is drawn in several groups");
      const [[, lastOfFirst], [firstOfSecond, lastOfSecond], [firstOfThird, lastOfThird], [firstOfFourth]] = edges;
      const paragraph = (text) => page.locator(".ProseMirror p", { hasText: text }).filter({ hasText: new RegExp(`^${text}$`) });
      // A selection across the edge wrapped in a list by its key.
      await paragraph(lastOfFirst).scrollIntoViewIfNeeded();
      await clickAfterCharacter(page, lastOfFirst, 0);
      await page.keyboard.down("Shift");
      await clickAfterCharacter(page, firstOfSecond, 0);
      await page.keyboard.up("Shift");
      await page.keyboard.press("Control+Alt+8");
      // Backspace at the start of a group's first paragraph joins it to the paragraph before.
      await paragraph(firstOfThird).scrollIntoViewIfNeeded();
      await clickAfterCharacter(page, firstOfThird, 0);
      await page.keyboard.press("ArrowLeft");
      await page.keyboard.press("Backspace");
      // A selection across an edge deleted: what is left of the two paragraphs is one.
      await paragraph(lastOfThird).scrollIntoViewIfNeeded();
      await clickAfterCharacter(page, lastOfThird, lastOfThird.length - 2);
      await page.keyboard.down("Shift");
      await clickAfterCharacter(page, firstOfFourth, firstOfFourth.length - 2);
      await page.keyboard.up("Shift");
      await page.keyboard.press("Delete");
      await eventually(async () => !(await readFile(note, "utf8")).includes(firstOfFourth), "the last edit on disk", 15_000);
      const saved = await readFile(note, "utf8");
      assert.ok(saved.includes(`${lastOfSecond}${firstOfThird}`), saved);
      // Both in the one list (as one item or two, as the library wraps them).
      assert.match(saved, new RegExp(`^[-*] ${lastOfFirst}\n(?:[ \t]*\n)?(?:[-*]|[ \t]+) *${firstOfSecond}$`, "m"), saved);
      assert.ok(saved.includes(`${lastOfThird}\n\n${paragraphs[paragraphs.indexOf(firstOfFourth) + 1]}`) && !saved.includes(firstOfFourth), saved);
      assert.equal(saved.match(/第\d+段。/g)?.length, 199, "every other paragraph");
    });
  });

  test("the toolbar's bold, colour and template reach the disk", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/note.md": "# 标题\n\n甲乙丙丁\n" });
    const note = path.join(serve.workspace, "Notes", "note.md");
    await withPage(t, chromium.context, async (page) => {
      await openNote(page, serve, "note");
      await clickAfterCharacter(page, "甲乙丙丁", 0);
      await page.keyboard.press("Shift+ArrowRight");
      await page.keyboard.press("Shift+ArrowRight");
      await page.getByRole("button", { name: "加粗", exact: true }).click();
      await page.getByRole("button", { name: "文字颜色", exact: true }).click();
      await page.getByRole("button", { name: "暖黄", exact: true }).click();
      await clickAfterCharacter(page, "丁", 0);
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: "文本模板", exact: true }).click();
      await page.locator(".template-name", { hasText: "TEXT 基础模板" }).click();
      await eventually(async () => (await readFile(note, "utf8")).includes("备注："), "the template on disk", 15_000);
      const saved = await readFile(note, "utf8");
      assert.match(saved, /甲<span style="color:#6c4a05;background-color:#f7d56b">\*\*乙丙\*\*<\/span>丁|甲\*\*<span style="color:#6c4a05;background-color:#f7d56b">乙丙<\/span>\*\*丁/, saved);
      assert.match(saved, /标题：\n说明：\n备注：\n注意：/);
    });
  });

  test("a new note opens in editing and is deleted when left blank", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/keep.md": "keep\n" });
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "keep").waitFor();
      await page.getByRole("button", { name: "新建文档" }).click();
      await toast(page).filter({ hasText: "已新建 Markdown 笔记" }).waitFor();
      await eventually(async () => (await readdir(notes)).length === 2, "the new note on disk");
      await page.locator(".paper.is-editing .milkdown-host:not(.is-readonly)").waitFor();
      await card(page, "keep").click();
      await eventually(async () => (await readdir(notes)).length === 1, "the blank note deleted");
    });
  });

  test("a new note in an empty folder opens in editing with the caret in it, and what is typed is saved", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "# A\n" });
    const folder = path.join(serve.workspace, "Notes", "Empty");
    await mkdir(folder);
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "a").waitFor();
      await page.getByRole("button", { name: "展开 Notes" }).click();
      await page.getByText("Empty", { exact: true }).click();
      await page.getByRole("button", { name: "新建文档" }).click();
      await page.locator(".paper.is-editing .milkdown-host:not(.is-readonly)").waitFor();
      await page.keyboard.type("第一句话");
      await eventually(async () => {
        const names = await readdir(folder);
        return names.length === 1 && (await readFile(path.join(folder, names[0]), "utf8")) === "第一句话\n";
      }, "the typed text in the new note", 10_000);
    });
  });

  test("a JSON file edits as plain text", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/data.json": '{\n  "a": 1\n}\n' });
    const file = path.join(serve.workspace, "Notes", "data.json");
    await withPage(t, chromium.context, async (page) => {
      await openPlainText(page, serve, "data");
      await page.keyboard.press("Control+End");
      await page.keyboard.type("// x");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      assert.equal(await readFile(file, "utf8"), '{\n  "a": 1\n}\n// x');
    });
  });

  test("a long plain-text file takes keys far down where the caret is, undoes them, copies all of itself and takes it pasted back", async (t) => {
    const text = `{\n${Array.from({ length: 20_000 }, (_, index) => `  "key${index + 1}": "第 ${index + 1} 行",`).join("\n")}\n}\n`;
    const serve = await servedWorkspace(t, { "Notes/long.json": text });
    const file = path.join(serve.workspace, "Notes", "long.json");
    await chromium.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(serve.address).origin });
    await withPage(t, chromium.context, async (page) => {
      await openPlainText(page, serve, "long");
      const view = page.locator(".editor-document");
      await view.evaluate((area) => (area.scrollTop = area.scrollHeight / 2));
      await page.waitForTimeout(300);
      const box = await view.boundingBox();
      await page.mouse.click(box.x + 200, box.y + box.height / 2);
      await page.keyboard.press("End");
      await page.keyboard.type("★");
      // Scrolled away, the next key still goes to the caret.
      await view.evaluate((area) => (area.scrollTop = 0));
      await page.waitForTimeout(300);
      await page.keyboard.type("☆");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      const lines = text.split("\n");
      const edited = (await readFile(file, "utf8")).split("\n");
      const at = edited.findIndex((line) => line.endsWith("★☆"));
      assert.ok(at > 5000, `the keys went to line ${at + 1}`);
      assert.deepEqual(edited, lines.with(at, `${lines[at]}★☆`));

      await page.keyboard.press("Control+z");
      await eventually(async () => (await readFile(file, "utf8")) === text, "the keys undone and saved", 10_000);
      await page.keyboard.press("Control+a");
      await page.keyboard.press("Control+c");
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
      // All of it pasted again at the end is saved exactly.
      await page.keyboard.press("Control+End");
      await page.keyboard.press("Control+v");
      await eventually(async () => (await readFile(file, "utf8")) === text + text, "the paste saved", 10_000);
      // The context menu copies all that is selected, not just the part of the file the page has drawn.
      await page.keyboard.press("Control+a");
      await page.evaluate(() => navigator.clipboard.writeText(""));
      await view.click({ button: "right", position: { x: 200, y: 100 } });
      await page.getByRole("menuitem", { name: "复制选中内容" }).click();
      await eventually(async () => (await page.evaluate(() => navigator.clipboard.readText())) === text + text, "the whole text copied from the menu");
    });
  });

  test("an input method's text over all of a long plain-text file replaces all of it", async (t) => {
    const text = `{\n${Array.from({ length: 20_000 }, (_, index) => `  "key${index + 1}": "第 ${index + 1} 行",`).join("\n")}\n}\n`;
    const serve = await servedWorkspace(t, { "Notes/long.json": text });
    const file = path.join(serve.workspace, "Notes", "long.json");
    await withPage(t, chromium.context, async (page) => {
      await openPlainText(page, serve, "long");
      await page.keyboard.press("Control+a");
      // The text area holds a few pieces of the file; the selection reaches past it.
      const ime = await page.context().newCDPSession(page);
      await ime.send("Input.imeSetComposition", { text: "zh", selectionStart: 2, selectionEnd: 2 });
      await ime.send("Input.imeSetComposition", { text: "中", selectionStart: 1, selectionEnd: 1 });
      await ime.send("Input.insertText", { text: "中文" });
      await eventually(async () => (await readFile(file, "utf8")) === "中文", "the composed text alone on disk", 10_000);
    });
  });

  test("a 50 MB code file shows its first chunk at once and reads more only while scrolled", async (t) => {
    const line = "value = compute(index) # padding padding padding padding padding\n";
    const serve = await servedWorkspace(t, { "Notes/big.py": line.repeat(Math.ceil((50 * 1024 * 1024) / line.length)) });
    await withPage(t, chromium.context, async (page) => {
      const commands = recordCommands(page);
      await page.goto(serve.address);
      await card(page, "big").click();
      await page.locator(".readonly-plain-text").waitFor();
      await page.locator(".readonly-facts", { hasText: "只读预览" }).waitFor();
      const chunkReads = () => commands.filter((call) => call.command === "read_file_chunk").length;
      await page.waitForTimeout(800);
      assert.equal(chunkReads(), 1);
      assert.equal(commands.some((call) => call.command === "read_text_file"), false);
      const area = page.locator(".editor-document");
      await area.hover();
      for (let step = 0; step < 6; step += 1) await page.mouse.wheel(0, 4000);
      await eventually(() => chunkReads() >= 2, "a further chunk after scrolling");
    });
  });

  test("a text file above 16 MiB stays in the read-only view", async (t) => {
    const line = "2024-06-01 12:00:00 INFO request handled\n";
    const serve = await servedWorkspace(t, { "Notes/big.txt": line.repeat(Math.ceil((17 * 1024 * 1024) / line.length)) });
    await withPage(t, chromium.context, async (page) => {
      const commands = recordCommands(page);
      await page.goto(serve.address);
      await card(page, "big.txt").click();
      await page.locator(".readonly-facts", { hasText: "文件较大，仅支持只读浏览" }).waitFor();
      await page.locator(".readonly-plain-text").click();
      await page.waitForTimeout(800);
      assert.equal(await page.locator(".plain-text-editor").count(), 0);
      assert.equal(commands.some((call) => call.command === "read_text_file"), false);
    });
  });
});

describe("clean-up", () => {
  const messy = "#标题\n\n\n\n正文   \n";

  test("writes a backup before the cleaned text", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/messy.md": messy });
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "messy").click();
      await page.getByRole("button", { name: "整理当前 Markdown" }).click();
      const dialog = page.getByRole("dialog", { name: "整理当前 Markdown" });
      await dialog.getByText("本次将处理：").waitFor();
      await dialog.getByRole("button", { name: "应用整理" }).click();
      await toast(page).filter({ hasText: "已整理 Markdown，原文件已备份" }).waitFor();
      const backups = await readdir(path.join(notes, ".quillora-backup"));
      assert.equal(backups.length, 1);
      assert.equal(await readFile(path.join(notes, ".quillora-backup", backups[0]), "utf8"), messy);
      assert.notEqual(await readFile(path.join(notes, "messy.md"), "utf8"), messy);
    });
  });

  test("取消 writes nothing", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/messy.md": messy });
    const notes = path.join(serve.workspace, "Notes");
    await withPage(t, chromium.context, async (page) => {
      await page.goto(serve.address);
      await card(page, "messy").click();
      await page.getByRole("button", { name: "整理当前 Markdown" }).click();
      await page.getByRole("dialog", { name: "整理当前 Markdown" }).getByRole("button", { name: "取消" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      assert.equal(await exists(path.join(notes, ".quillora-backup")), false);
      assert.equal(await readFile(path.join(notes, "messy.md"), "utf8"), messy);
    });
  });
});

describe("a note is data, never code", () => {
  const payload = [
    "# 载荷",
    "",
    "<script>window.__pwned = 'script'</script>",
    '<img src="x" onerror="window.__pwned = \'img\'">',
    '<iframe srcdoc="<script>parent.__pwned = \'iframe\'</script>"></iframe>',
    '<svg onload="window.__pwned = \'svg\'"></svg>',
    "[js 链接](javascript:window.__pwned='link') [data 链接](data:text/html,<script>parent.__pwned='data'</script>)",
    '<a href="javascript:window.__pwned=\'anchor\'">锚点</a> <a href="vbscript:x">奇怪</a>',
    "![图](javascript:window.__pwned='image')",
    '<span style="background-color:url(javascript:window.__pwned=\'style\')">高亮</span>',
    "",
    "普通段落文字",
    "",
  ].join("\n");
  const allowedCommands = new Set(["load_app_config", "save_app_config", "read_directory_tree", "watch_paths", "list_recently_deleted", "read_file_preview", "read_file_chunk", "read_text_file", "write_text_file"]);

  test("the served page runs only the app's own script files", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/a.md": "a\n" });
    await withPage(t, chromium.context, async (page) => {
      const response = await page.goto(serve.address);
      assert.match(response.headers()["content-security-policy"] ?? "", /script-src 'self';.*frame-ancestors 'none'/);
      await card(page, "a").waitFor();
      const outcome = await page.evaluate(async () => {
        const refused = new Promise((resolve) => document.addEventListener("securitypolicyviolation", (event) => resolve(event.violatedDirective), { once: true }));
        const script = document.createElement("script");
        script.textContent = "window.__inline = true";
        document.head.append(script);
        return { inline: window.__inline ?? false, refused: await refused, host: typeof window.quilloraHost?.invoke };
      });
      assert.deepEqual(outcome, { inline: false, refused: "script-src-elem", host: "function" });
    });
  });

  test("opened, clicked, edited and saved, it runs nothing and sends nothing the user did not ask for", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/payload.md": payload });
    const note = path.join(serve.workspace, "Notes", "payload.md");
    await withPage(t, chromium.context, async (page) => {
      const commands = recordCommands(page);
      const dialogs = [];
      page.on("dialog", (dialog) => {
        dialogs.push(dialog.message());
        void dialog.dismiss();
      });
      await openNote(page, serve, "payload");
      for (const name of ["js 链接", "data 链接", "锚点", "奇怪"]) {
        const link = page.locator(".editor-document").getByText(name, { exact: true }).first();
        if (await link.count()) await link.click({ modifiers: ["Control"] }).catch(() => undefined);
      }
      await clickAfterCharacter(page, "普通段落文字", 1);
      await page.keyboard.type("！");
      await badge(page).filter({ hasText: "已保存" }).waitFor({ timeout: 8000 });
      await page.waitForTimeout(500);
      assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
      assert.deepEqual(dialogs, []);
      assert.equal(page.url().startsWith(serve.origin), true);
      const unexpected = commands.filter((call) => !allowedCommands.has(call.command) || (call.command === "write_text_file" && call.args.path !== note));
      assert.deepEqual(unexpected, []);
      const saved = await readFile(note, "utf8");
      assert.match(saved, /普通段！落文字|普通！段落文字|普通段落！文字/);
      for (const line of payload.split("\n").filter((text) => text.startsWith("<"))) assert.ok(saved.includes(line), `kept: ${line}`);
    });
  });
});

describe("nothing typed is lost", () => {
  test("text typed just before the page closes reaches the disk", async (t) => {
    const serve = await servedWorkspace(t, { "Notes/quick.md": "开头\n" });
    const note = path.join(serve.workspace, "Notes", "quick.md");
    const page = await chromium.context.newPage();
    await openNote(page, serve, "quick");
    await clickAfterCharacter(page, "开头", 1);
    await page.keyboard.type("追加");
    await page.close({ runBeforeUnload: true });
    await eventually(async () => (await readFile(note, "utf8")) === "开头追加\n", "the typed text on disk", 10000);
  });
});

