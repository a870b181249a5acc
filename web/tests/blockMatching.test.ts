// Matching the blocks of a note as opened with the blocks being saved: the longest run of blocks
// kept in order, so that only the others are written anew.
import { describe, expect, it } from "vitest";
import { matchBlocks } from "../src/editor/blockMatching";

// The length of a longest common subsequence, by the textbook table.
function lcsLength(a: readonly string[], b: readonly string[]): number {
  const table = Array.from({ length: a.length + 1 }, () => new Array<number>(b.length + 1).fill(0));
  for (let i = 1; i <= a.length; i += 1) {
    for (let j = 1; j <= b.length; j += 1) table[i][j] = a[i - 1] === b[j - 1] ? table[i - 1][j - 1] + 1 : Math.max(table[i - 1][j], table[i][j - 1]);
  }
  return table[a.length][b.length];
}

function expectValidMatch(a: readonly string[], b: readonly string[]) {
  const pairs = matchBlocks(a, b);
  pairs.forEach(([i, j], index) => {
    expect(a[i]).toBe(b[j]);
    if (index > 0) expect(i > pairs[index - 1][0] && j > pairs[index - 1][1]).toBe(true);
  });
  expect(pairs.length).toBe(lcsLength(a, b));
  return pairs;
}

describe("matching blocks", () => {
  it.each([
    ["one block changed", ["a", "b", "c"], ["a", "B", "c"], [[0, 0], [2, 2]]],
    ["a block added", ["a", "b"], ["a", "x", "b"], [[0, 0], [1, 2]]],
    ["a block removed", ["a", "b", "c"], ["a", "c"], [[0, 0], [2, 1]]],
    ["a block moved to the end", ["a", "b", "c", "d"], ["b", "c", "d", "a"], [[1, 0], [2, 1], [3, 2]]],
    ["everything new", ["a"], ["b", "c"], []],
    ["an empty note", [], ["a"], []],
  ])("%s", (_name, before, after, pairs) => {
    expect(expectValidMatch(before, after)).toEqual(pairs);
  });

  it("finds a longest match on random edits", () => {
    let seed = 42;
    const next = (bound: number) => ((seed = (Math.imul(seed, 1_103_515_245) + 12_345) | 0) >>> 8) % bound;
    for (let round = 0; round < 300; round += 1) {
      const a = Array.from({ length: next(12) }, () => "abcde"[next(5)]);
      const b = Array.from({ length: next(12) }, () => "abcde"[next(5)]);
      expectValidMatch(a, b);
    }
  });

  it("keeps every untouched block of a long note edited at both ends", () => {
    const before = Array.from({ length: 20_000 }, (_, index) => `block ${index}`);
    const after = ["new", ...before.slice(1, 10_000), "inserted", ...before.slice(10_000, -1), "changed"];
    expect(matchBlocks(before, after).length).toBe(19_998);
  });
});
