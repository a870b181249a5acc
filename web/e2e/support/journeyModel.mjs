// What every note of a random journey must hold at its end, and the check against the disk.
import { readFile, readdir } from "node:fs/promises";
import path from "node:path";

// mulberry32: small, fast, and the same sequence for the same seed everywhere.
export function seededRandom(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let value = state;
    value = Math.imul(value ^ (value >>> 15), value | 1);
    value ^= value + Math.imul(value ^ (value >>> 7), value | 61);
    return ((value ^ (value >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    below: (count) => Math.floor(next() * count),
    pick: (list) => list[Math.floor(next() * list.length)],
    // One of `choices` ({ name: weight }), by weight.
    weighted(choices) {
      const total = Object.values(choices).reduce((sum, weight) => sum + weight, 0);
      let at = next() * total;
      for (const [name, weight] of Object.entries(choices)) {
        at -= weight;
        if (at < 0) return name;
      }
      return Object.keys(choices).at(-1);
    },
  };
}

const silentWriteBackWindowMs = 2000;

// A word must be in its note exactly once, or in a backup of a version written over ("must"),
// or may have gone with a version another program replaced or deleted ("may").
// `texts`: each note's name and the text it starts with.
export function journeyModel(folder, texts) {
  const noteNames = Object.keys(texts);
  // formerPaths: where a note lived before another program renamed it. The app writes unsaved
  // words back there (and says so) when it cannot tell where the file went.
  // renamedAt: when another program last renamed it. silentlyWrittenBack: the page went away soon
  // after, so the app may have written the words back to the old name without a word: a save made
  // as the page goes away has no page left to tell.
  const notes = new Map(
    noteNames.map((name) => [name, { path: path.join(folder, `${name}.md`), formerPaths: [], words: new Map(), renamedAt: -Infinity, silentlyWrittenBack: false, untouched: texts[name] }]),
  );
  // Words typed into new notes: each in exactly one file that is not one of the notes above.
  const newNoteWords = new Map();
  // Lines another program or a second tab wrote: in the note or in a backup beside it.
  const outsideLines = new Map();
  let counter = 0;
  return {
    folder,
    notes,
    newWord: (prefix) => `${prefix}${++counter}q`,
    typedInto(name, word, rule = "must") {
      notes.get(name).words.set(word, rule);
      notes.get(name).untouched = null;
    },
    typedIntoNewNote(word, rule = "must") {
      newNoteWords.set(word, rule);
    },
    wroteFromOutside(name, line) {
      outsideLines.set(line, name);
      notes.get(name).untouched = null;
    },
    // Another program replaces or deletes the note: what it held on disk may go with it.
    replacedFromOutside(name, textOnDisk) {
      const note = notes.get(name);
      note.untouched = null;
      for (const word of note.words.keys()) if (textOnDisk?.includes(word)) note.words.set(word, "may");
      for (const [line, owner] of outsideLines) if (owner === name && textOnDisk?.includes(line)) outsideLines.set(line, null);
    },
    renamedFromOutside(name, newPath) {
      notes.get(name).formerPaths.push(notes.get(name).path);
      notes.get(name).path = newPath;
      notes.get(name).renamedAt = Date.now();
    },
    // Past the watcher's settle time the app has seen the rename and says where it writes.
    pageLeft() {
      for (const note of notes.values()) if (Date.now() - note.renamedAt < silentWriteBackWindowMs) note.silentlyWrittenBack = true;
    },
    noteNamed: (stem) => [...notes.entries()].find(([, note]) => path.basename(note.path, ".md") === stem)?.[0] ?? null,
    stemOf: (name) => path.basename(notes.get(name).path, ".md"),
    newNoteWords,
    outsideLines,
  };
}

async function textsIn(folder) {
  const files = new Map();
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) for (const [file, text] of await textsIn(full)) files.set(file, text);
    else if (entry.name.endsWith(".md")) files.set(full, await readFile(full, "utf8"));
  }
  return files;
}

const count = (text, word) => text.split(word).length - 1;

// Every difference between the disk and the model, as readable lines; none when they agree.
// `toasts`: what the app told the user. Where it said it wrote a renamed note's words back to the
// old name, the words saved before the rename are also in the renamed file, once in each.
export async function differences(model, toasts) {
  const all = await textsIn(model.folder);
  const backups = [...all].filter(([file]) => file.includes(`${path.sep}.quillora-backup${path.sep}`));
  const live = [...all].filter(([file]) => !file.includes(`${path.sep}.quillora-backup${path.sep}`));
  const notePaths = new Set([...model.notes.values()].flatMap((note) => [note.path, ...note.formerPaths]));
  const problems = [];
  const everywhere = (word) => live.reduce((sum, [, text]) => sum + count(text, word), 0);
  for (const [name, note] of model.notes) {
    // Opened, left, renamed: never typed into nor written by another program, it keeps every byte.
    if (note.untouched !== null && all.get(note.path) !== note.untouched) problems.push(`${name}: changed, though nobody wrote to it`);
    const texts = [note.path, ...note.formerPaths].map((file) => all.get(file) ?? "");
    const writtenBack = note.silentlyWrittenBack || note.formerPaths.some((former) => toasts.some((toast) => toast.includes(`写回 ${path.basename(former)}`)));
    for (const [word, rule] of note.words) {
      const counts = texts.map((text) => count(text, word));
      const here = counts.reduce((sum, found) => sum + found, 0);
      const tooOften = counts.some((found) => found > 1) || (here > 1 && !writtenBack);
      // A version another tab or program wrote over is kept as a backup, the user told so.
      const backedUp = backups.some(([, backup]) => backup.includes(word));
      if (rule === "must" && (tooOften || (here === 0 && !backedUp))) {
        problems.push(`${name}: "${word}" found ${here} times in ${path.basename(note.path)} (or where it was), ${backedUp ? "" : "not "}in a backup`);
      }
      if (rule === "may" && tooOften) problems.push(`${name}: "${word}" found ${here} times`);
      if (everywhere(word) !== here) problems.push(`${name}: "${word}" also found in another note`);
    }
  }
  for (const [word, rule] of model.newNoteWords) {
    const holders = live.filter(([file, text]) => !notePaths.has(file) && text.includes(word));
    const total = everywhere(word);
    const wrong = rule === "must" ? holders.length !== 1 || total !== 1 : total > holders.length || holders.length > 1;
    if (wrong) problems.push(`new note word "${word}" found ${total} times, in ${holders.length} new notes`);
  }
  for (const [line, owner] of model.outsideLines) {
    if (owner === null) continue;
    const inNote = count(all.get(model.notes.get(owner).path) ?? "", line);
    const inBackup = backups.some(([, text]) => text.includes(line));
    if (inNote > 1 || (inNote === 0 && !inBackup)) problems.push(`${owner}: outside line "${line}" found ${inNote} times in the note, ${inBackup ? "" : "not "}in a backup`);
  }
  return problems;
}

// What the notes' folder holds, for the report of a failing journey.
export async function diskListing(model) {
  const lines = [];
  for (const [file, text] of await textsIn(model.folder)) lines.push(`--- ${path.relative(model.folder, file)}`, text.trimEnd());
  return lines.join("\n");
}
