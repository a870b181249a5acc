// The plain-text editor's pieces and history: the text they join to is always the text, a change
// redraws only the pieces it touches, and undo puts back exactly what was there.
import { describe, expect, it } from "vitest";
import { createEditHistory } from "../src/editor/plainTextHistory";
import { applyChange, changeBetween, joinPieces, pieceAt, pieceStarts, splicePieces, splitIntoPieces } from "../src/editor/plainTextPieces";

const lines = (count: number) => Array.from({ length: count }, (_, index) => `line ${index + 1}`).join("\n");

describe("pieces of the text", () => {
  it.each([
    ["empty", "", 1],
    ["one line", "a", 1],
    ["a last line break", "a\nb\n", 2],
    ["only line breaks", "\n\n\n", 2],
    ["five lines by two", lines(5), 3],
  ])("%s joins back to itself", (_name, text, count) => {
    const pieces = splitIntoPieces(text, 2);
    expect(joinPieces(pieces)).toBe(text);
    expect(pieces).toHaveLength(count);
  });

  it("counts an offset before a piece's line feed in that piece, one after it in the next", () => {
    const starts = pieceStarts(splitIntoPieces("ab\ncd\nef\ngh", 2));
    expect(starts).toEqual([0, 6]);
    expect([0, 5, 6, 11].map((offset) => pieceAt(starts, offset))).toEqual([0, 0, 1, 1]);
  });

  it.each([
    ["a key in the middle piece", { start: 2003, removed: "", inserted: "X" }],
    ["joining two pieces", { start: lines(1000).indexOf("\nline 401"), removed: "\nline 401", inserted: "" }],
    ["a paste at the end", { start: lines(1000).length, removed: "", inserted: `\n${lines(900)}` }],
    ["everything replaced", { start: 0, removed: lines(1000), inserted: "new" }],
  ])("%s: the text changes as told and untouched pieces keep their ids", (_name, change) => {
    const text = lines(1000);
    const pieces = splitIntoPieces(text);
    const spliced = splicePieces(pieces, change);
    expect(joinPieces(spliced.pieces)).toBe(applyChange(text, change));
    expect(spliced.pieces.slice(0, spliced.first)).toEqual(pieces.slice(0, spliced.first));
    expect(spliced.pieces.slice(spliced.first + spliced.count)).toEqual(pieces.slice(spliced.last));
  });

  it.each([
    ["a repeated letter", "aa", "aaa"],
    ["a replaced word", "the cat sat", "the dog sat"],
    ["all gone", "abc", ""],
  ])("the change between two texts: %s", (_name, before, after) => {
    expect(applyChange(before, changeBetween(before, after))).toBe(after);
  });
});

describe("undo history", () => {
  const at = (offset: number) => ({ start: offset, end: offset });

  it("undoes keys typed together in one step and a pause or a new line in another", () => {
    const history = createEditHistory();
    let text = "";
    const type = (inserted: string, now: number) => {
      const change = { start: text.length, removed: "", inserted };
      text = applyChange(text, change);
      history.record(change, at(text.length), now);
    };
    type("a", 0);
    type("b", 100);
    type("\n", 200);
    type("c", 300);
    type("d", 5000);
    const undo = () => {
      const step = history.undo()!;
      text = applyChange(text, step.change);
      return [text, step.selection.end];
    };
    expect([undo(), undo(), undo()]).toEqual([
      ["ab\nc", 4],
      ["ab", 2],
      ["", 0],
    ]);
    expect(history.undo()).toBeNull();
    const redo = history.redo()!;
    expect(applyChange(text, redo.change)).toBe("ab");
  });

  it("undoes a run of Backspace in one step, with the deleted text selected again", () => {
    const history = createEditHistory();
    history.record({ start: 3, removed: "d", inserted: "" }, at(3), 0);
    history.record({ start: 2, removed: "c", inserted: "" }, at(2), 50);
    const step = history.undo()!;
    expect(applyChange("abe", step.change)).toBe("abcde");
    expect(step.selection).toEqual({ start: 2, end: 4 });
  });

  it("forgets what was undone once something new is typed", () => {
    const history = createEditHistory();
    history.record({ start: 0, removed: "", inserted: "a" }, at(1), 0);
    history.undo();
    history.record({ start: 0, removed: "", inserted: "b" }, at(1), 10);
    expect(history.redo()).toBeNull();
  });
});
