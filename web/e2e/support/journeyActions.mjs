// The moves of a random journey: what a user does in the page, and what another program or a
// second tab does to the notes meanwhile. Each keeps the model up to date.
import { appendFile, readFile, rename, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { exists } from "./fileExists.mjs";

const exactCard = (page, stem) =>
  page.locator(".file-card").filter({ has: page.locator(".file-card-name", { hasText: new RegExp(`^${stem}$`) }) }).first();
const editorHost = (page) => page.locator(".markdown-editor-frame:not(.is-preparing) .milkdown-host .ProseMirror");

// The note whose card is active, or null.
async function openNoteName(page, model) {
  const active = page.locator(".file-card.is-active .file-card-name");
  if ((await active.count()) === 0) return null;
  return model.noteNamed((await active.first().textContent())?.trim() ?? "");
}

async function clickCard(page, model, name) {
  const target = exactCard(page, model.stemOf(name));
  if ((await target.count()) === 0) return false;
  await target.click({ timeout: 3000 });
  return true;
}

async function existingNotes(model) {
  const names = [];
  for (const [name, note] of model.notes) if (await exists(note.path)) names.push(name);
  return names;
}

// Types " word" at the end of a random paragraph of the open note, in its editor.
async function typeWord(page, model, random) {
  const name = await openNoteName(page, model);
  if (!name) {
    const other = random.pick(await existingNotes(model));
    if (other) await clickCard(page, model, other);
    return `opened ${other}`;
  }
  const editor = editorHost(page);
  // The note may be going away under another program's hand: then there is nothing to type into.
  if (!(await editor.waitFor({ timeout: 5000 }).then(() => true, () => false))) return "no editor";
  const paragraphs = editor.locator("p");
  const total = await paragraphs.count();
  if (total === 0) return "no paragraph";
  const box = await paragraphs.nth(random.below(total)).boundingBox();
  if (!box) return "no paragraph";
  await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
  if (!(await page.locator(".paper.is-editing").waitFor({ timeout: 3000 }).then(() => true, () => false))) return "not editing";
  await page.keyboard.press("End");
  const word = model.newWord("m");
  // Known before the keys go out: a key half typed must be found too, never lost.
  model.typedInto(name, word);
  await page.keyboard.type(` ${word}`);
  return `${word} into ${name}`;
}

async function newNote(page, model, random) {
  const button = page.getByRole("button", { name: "新建文档" });
  if (await button.isDisabled()) return "disabled";
  await button.click();
  const word = model.newWord("n");
  model.typedIntoNewNote(word);
  await page.keyboard.type(word);
  await page.waitForTimeout(random.below(400));
  const others = await existingNotes(model);
  const left = random.pick(others);
  if (left) await clickCard(page, model, left);
  return `${word}, then ${left}`;
}

async function outsideAppend(model, random) {
  const name = random.pick(await existingNotes(model));
  if (!name) return;
  const line = model.newWord("x");
  model.wroteFromOutside(name, line);
  await appendFile(model.notes.get(name).path, `\n${line}\n`).catch(() => undefined);
  return `${line} to ${name}`;
}

async function outsideRewrite(model, random) {
  const name = random.pick(await existingNotes(model));
  if (!name) return;
  const file = model.notes.get(name).path;
  model.replacedFromOutside(name, await readFile(file, "utf8").catch(() => null));
  const line = model.newWord("r");
  model.wroteFromOutside(name, line);
  await writeFile(file, `# ${name}\n\n${line}\n`);
  return `${name} as ${line}`;
}

async function outsideRename(model, random) {
  const name = random.pick(await existingNotes(model));
  if (!name) return;
  const from = model.notes.get(name).path;
  const to = path.join(path.dirname(from), `${name}-${model.newWord("v")}.md`);
  model.renamedFromOutside(name, to);
  await rename(from, to);
  return `${name} to ${path.basename(to)}`;
}

async function outsideDelete(model, random) {
  const name = random.pick(await existingNotes(model));
  if (!name) return;
  const file = model.notes.get(name).path;
  model.replacedFromOutside(name, await readFile(file, "utf8").catch(() => null));
  await rm(file, { force: true });
  return name;
}

// A second tab types into a note and leaves once its save is through.
async function secondTab(page, model, random, serve) {
  const name = random.pick(await existingNotes(model));
  if (!name) return;
  const other = await page.context().newPage();
  try {
    await other.goto(serve.address);
    if (!(await clickCard(other, model, name))) return;
    const editor = editorHost(other);
    await editor.waitFor({ timeout: 8000 });
    const box = await editor.locator("p").last().boundingBox();
    if (!box) return;
    await other.mouse.click(box.x + box.width - 2, box.y + box.height / 2);
    await other.locator(".paper.is-editing").waitFor({ timeout: 3000 });
    await other.keyboard.press("End");
    const word = model.newWord("t");
    model.wroteFromOutside(name, word);
    await other.keyboard.type(` ${word}`);
    await other.locator(".save-status", { hasText: "已保存" }).waitFor({ timeout: 8000 });
    return `${word} into ${name}`;
  } finally {
    await other.close();
  }
}

export const journeyMoves = {
  typeWord: { weight: 8, run: ({ page, model, random }) => typeWord(page, model, random) },
  clickOpenCard: {
    weight: 3,
    run: async ({ page, model }) => {
      const name = await openNoteName(page, model);
      if (name) await clickCard(page, model, name);
      return name;
    },
  },
  clickOtherCard: {
    weight: 3,
    run: async ({ page, model, random }) => {
      const name = random.pick(await existingNotes(model));
      if (name) await clickCard(page, model, name);
      return name;
    },
  },
  newNote: { weight: 2, run: ({ page, model, random }) => newNote(page, model, random) },
  reload: {
    weight: 1,
    run: async ({ page }) => {
      await page.reload();
    },
  },
  outsideAppend: { weight: 2, run: ({ model, random }) => outsideAppend(model, random) },
  outsideRewrite: { weight: 1, run: ({ model, random }) => outsideRewrite(model, random) },
  outsideRename: { weight: 1, run: ({ model, random }) => outsideRename(model, random) },
  outsideDelete: { weight: 1, run: ({ model, random }) => outsideDelete(model, random) },
  secondTab: { weight: 1, run: ({ page, model, random, serve }) => secondTab(page, model, random, serve) },
};
