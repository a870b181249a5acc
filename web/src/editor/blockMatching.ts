// Which blocks of a note as opened are still in the note, in order: the longest common
// subsequence of two lists of block texts. Most saves change a few blocks of a long note, so the
// common start and end are taken first and the rest goes through Myers' O(ND) difference.

// Past this many differences the middle is taken as all changed: it is written anew, not lost.
const maxDifferences = 2000;

export type BlockPair = readonly [before: number, after: number];

export function matchBlocks(before: readonly string[], after: readonly string[]): BlockPair[] {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) start += 1;
  let end = 0;
  while (end < before.length - start && end < after.length - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end += 1;
  const pairs: BlockPair[] = Array.from({ length: start }, (_, index) => [index, index] as const);
  const middle = middleMatches(before.slice(start, before.length - end), after.slice(start, after.length - end));
  pairs.push(...middle.map(([b, a]) => [b + start, a + start] as const));
  for (let index = end; index > 0; index -= 1) pairs.push([before.length - index, after.length - index]);
  return pairs;
}

// Myers' greedy forward search; `trace[d]` holds the furthest x on diagonals -d-1..d+1 before step d.
function middleMatches(before: readonly string[], after: readonly string[]): BlockPair[] {
  const n = before.length;
  const m = after.length;
  const offset = n + m + 1;
  const furthest = new Int32Array(2 * offset + 1);
  const trace: Int32Array[] = [];
  for (let d = 0; d <= Math.min(n + m, maxDifferences); d += 1) {
    trace.push(furthest.slice(offset - d - 1, offset + d + 2));
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && furthest[offset + k - 1] < furthest[offset + k + 1]) ? furthest[offset + k + 1] : furthest[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && before[x] === after[y]) {
        x += 1;
        y += 1;
      }
      furthest[offset + k] = x;
      if (x >= n && y >= m) return backtrack(trace, n, m);
    }
  }
  return [];
}

function backtrack(trace: readonly Int32Array[], n: number, m: number): BlockPair[] {
  const pairs: BlockPair[] = [];
  let x = n;
  let y = m;
  for (let d = trace.length - 1; d >= 0; d -= 1) {
    const at = (k: number) => trace[d][k + d + 1];
    const k = x - y;
    const previousK = d === 0 ? 0 : k === -d || (k !== d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
    const previousX = d === 0 ? 0 : at(previousK);
    const previousY = previousX - previousK;
    while (x > previousX && y > previousY) {
      x -= 1;
      y -= 1;
      pairs.push([x, y]);
    }
    x = previousX;
    y = previousY;
  }
  return pairs.reverse();
}
