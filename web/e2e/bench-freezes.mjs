// The longest main-thread task in Chromium on `quillora serve` while the page takes a large paste
// or opens a file that is one huge line. Prints figures; asserts nothing.
//   QUILLORA_BINARY=… node e2e/bench-freezes.mjs
// Each case: the page's long tasks (PerformanceObserver "longtask") from the action until the
// page has been quiet for a while; then the longest, their sum, and the time until quiet.
import { launchChromium } from "./support/chromium.mjs";
import { startQuilloraServe } from "./support/quilloraServe.mjs";
import { seededRoots, writeNotes } from "./support/workspaceSeed.mjs";

const quietMs = 2500;
const lineTooLongNotice = "文件含有过长的一行，仅支持只读浏览";
const caseTimeoutMs = 240_000;
const ms = (value) => `${value.toFixed(0)} ms`;

const pastedLines = (count) => Array.from({ length: count }, (_, index) => `${index + 1} 粘贴的一行`).join("\n");
const oneLine = (bytes) => "a long line of words, with no line break at all; ".repeat(Math.ceil(bytes / 50)).slice(0, bytes);

const serve = await startQuilloraServe({ settings: seededRoots(["Bench"]) });
await writeNotes(serve.workspace, {
  "Bench/home.md": "# 起点\n",
  // One note for each paste, so each goes into a short note.
  ...Object.fromEntries([1, 2, 3].map((number) => [`Bench/Paste/paste-${number}.md`, "# 粘贴\n\n开头的一段。\n"])),
  "Bench/Paste/paste.txt": "开头的一行\n",
  "Bench/Long/long-line.md": oneLine(10 * 1024 * 1024),
  "Bench/Long/long-line.txt": oneLine(10 * 1024 * 1024),
});

const chromium = await launchChromium();
await chromium.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(serve.address).origin });
const page = await chromium.context.newPage();
await page.addInitScript(() => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
});

// Runs `action`, then waits until no long task came for `quietMs`; reports the long tasks since.
async function measured(name, action) {
  const since = await page.evaluate(() => performance.now());
  const started = Date.now();
  await action();
  for (;;) {
    const tasks = await page.evaluate((since) => window.__longTasks.filter((task) => task.start >= since), since);
    const lastEnd = Math.max(since, ...tasks.map((task) => task.start + task.duration));
    const now = await page.evaluate(() => performance.now());
    if (now - lastEnd >= quietMs || Date.now() - started > caseTimeoutMs) {
      const longest = Math.max(0, ...tasks.map((task) => task.duration));
      const total = tasks.reduce((sum, task) => sum + task.duration, 0);
      console.log(`${name}: longest task ${ms(longest)}, ${tasks.length} long tasks, ${ms(total)} in them, quiet after ${ms(lastEnd - since)}`);
      return;
    }
    await page.waitForTimeout(250);
  }
}

// Cards name a note without its ".md".
const openCard = (title) => page.locator(".file-card", { has: page.locator(".file-card-name").getByText(title, { exact: true }) }).first().click();

async function pasteInto(selector, text) {
  await page.evaluate((text) => navigator.clipboard.writeText(text), text);
  await page.locator(selector).last().click();
  await page.keyboard.press("End");
  await page.keyboard.press("Control+V");
}

try {
  await page.goto(serve.address);
  await page.locator(".markdown-editor-frame:not(.is-preparing) h1").waitFor();
  await page.getByRole("button", { name: "全部文件", exact: true }).click();

  const pastes = [
    ["20,000 short lines", pastedLines(20_000)],
    ["50,000 short lines", pastedLines(50_000)],
    ["5 MB of lines", Array.from({ length: 84_742 }, (_, index) => `${index + 1} ${"一行较长的粘贴文字，".repeat(2)}`).join("\n")],
  ];
  for (const [index, [name, text]] of pastes.entries()) {
    await openCard(`paste-${index + 1}`);
    await page.locator(".markdown-editor-frame:not(.is-preparing) .ProseMirror p").first().waitFor();
    const size = `${(Buffer.byteLength(text) / 1024).toFixed(0)} KB`;
    await measured(`paste ${name} (${size}) into the WYSIWYG editor`, () => pasteInto(".milkdown-host .ProseMirror p", text));
    // Keys right after it, and the save of the note with it.
    await measured(`three keys after that paste, and the save`, () => page.keyboard.type("abc", { delay: 100 }));
    await page.waitForTimeout(3000);
    await openCard("home");
    await page.waitForTimeout(1000);
  }

  await openCard("paste.txt");
  await page.locator(".plain-text-editor textarea").waitFor();
  await measured("paste 20000 lines into the plain-text editor", () => pasteInto(".plain-text-editor textarea", pastedLines(20_000)));
  await openCard("home");
  await page.waitForTimeout(1000);

  for (const [title, card] of [["long-line.md", "long-line"], ["long-line.txt", "long-line.txt"]]) {
    // Until the file shows as it stays: in an editor, or read-only with the reason.
    await measured(`open ${title} (10 MB, one line)`, async () => {
      await openCard(card);
      await page.locator(".markdown-editor-frame:not(.is-preparing) .ProseMirror, .plain-text-editor textarea").or(page.getByText(lineTooLongNotice)).first().waitFor({ timeout: caseTimeoutMs });
    });
    await measured(`a click and a key in ${title}`, async () => {
      await page.locator(".editor-document .paper").click({ position: { x: 200, y: 60 } });
      await page.keyboard.type("x");
    });
    await openCard("home");
    await page.waitForTimeout(1000);
  }
} finally {
  await page.close();
  await chromium.close();
  await serve.stop();
}
