// The moves of a random journey: what a user does in the app, and what another program or a
// second tab does to the notes meanwhile. Each keeps the model up to date.
import { appendFile, readFile, rename, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { exists } from "./fileExists.mjs";

// The note whose card is active, or null.
async function openNoteName(surface, model) {
  const name = await surface.activeCardName();
  return name === null ? null : model.noteNamed(name);
}

const clickCard = (surface, model, name) => surface.clickCard(model.stemOf(name));

async function existingNotes(model) {
  const names = [];
  for (const [name, note] of model.notes) if (await exists(note.path)) names.push(name);
  return names;
}

// Types " word" at the end of a random paragraph of the open note, in its editor.
async function typeWord(surface, model, random) {
  const name = await openNoteName(surface, model);
  if (!name) {
    const other = random.pick(await existingNotes(model));
    if (other) await clickCard(surface, model, other);
    return `opened ${other}`;
  }
  const word = model.newWord("m");
  // Known before the keys go out (a key half typed must be found too, never lost), and read once the
  // click has landed: another program may have taken the note away meanwhile, the app showing another.
  // Another program may have taken the note away since the click, the app showing another note
  // (one the model knows, or a new note): whether that one, shown afresh, takes the keys is open.
  let into = name;
  const recordTarget = async () => {
    const shown = await surface.activeCardName();
    const note = shown === null ? name : model.noteNamed(shown);
    const rule = note === name ? "must" : "may";
    if (note === null) model.typedIntoNewNote(word, rule);
    else model.typedInto(note, word, rule);
    into = `${note ?? `new note ${shown}`}${rule === "may" ? ", shown in place of it" : ""}`;
  };
  const missed = await surface.typeAtParagraphEnd(random.below, ` ${word}`, recordTarget);
  return missed ?? `${word} into ${into}`;
}

async function newNote(surface, model, random) {
  if (!(await surface.newNote())) return "disabled";
  const word = model.newWord("n");
  model.typedIntoNewNote(word);
  await surface.typeKeys(word);
  await sleep(random.below(400));
  const left = random.pick(await existingNotes(model));
  if (left) await clickCard(surface, model, left);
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
    const card = other.locator(".file-card").filter({ has: other.locator(".file-card-name", { hasText: new RegExp(`^${model.stemOf(name)}$`) }) });
    if ((await card.count()) === 0) return;
    await card.first().click({ timeout: 3000 });
    const editor = other.locator(".markdown-editor-frame:not(.is-preparing) .milkdown-host .ProseMirror");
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

// `onServedPage`: only where the app is a served page a second tab can open too.
export const journeyMoves = {
  typeWord: { weight: 8, run: ({ surface, model, random }) => typeWord(surface, model, random) },
  clickOpenCard: {
    weight: 3,
    run: async ({ surface, model }) => {
      const name = await openNoteName(surface, model);
      if (name) await clickCard(surface, model, name);
      return name;
    },
  },
  clickOtherCard: {
    weight: 3,
    run: async ({ surface, model, random }) => {
      const name = random.pick(await existingNotes(model));
      if (name) await clickCard(surface, model, name);
      return name;
    },
  },
  newNote: { weight: 2, run: ({ surface, model, random }) => newNote(surface, model, random) },
  reload: {
    weight: 1,
    run: async ({ surface, model }) => {
      model.pageLeft();
      await surface.reload();
    },
  },
  outsideAppend: { weight: 2, run: ({ model, random }) => outsideAppend(model, random) },
  outsideRewrite: { weight: 1, run: ({ model, random }) => outsideRewrite(model, random) },
  outsideRename: { weight: 1, run: ({ model, random }) => outsideRename(model, random) },
  outsideDelete: { weight: 1, run: ({ model, random }) => outsideDelete(model, random) },
  secondTab: { weight: 1, onServedPage: true, run: ({ surface, model, random, serve }) => secondTab(surface.page, model, random, serve) },
};
