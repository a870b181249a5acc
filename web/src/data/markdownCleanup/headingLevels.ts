// Headings re-levelled by the document's own outline: leaves at level 4, a
// heading over two or more sections one level up, and so on to level 1.

import type { CleanupReport } from "./report";
import type { HeadingCandidate, WorkingLine } from "./workingLine";

const listItemStart = /^\d{1,3}[.)、．][ \t]/;

/**
 * A heading's children: the headings below it, up to the next one at its own
 * raw level or above, that share the raw level of the first of them.
 */
function childIndexes(rawLevels: number[]): number[][] {
  return rawLevels.map((level, i) => {
    const children: number[] = [];
    const childLevel = rawLevels[i + 1];
    for (let j = i + 1; j < rawLevels.length && rawLevels[j] > level; j++) {
      if (rawLevels[j] === childLevel) children.push(j);
    }
    return children;
  });
}

/** 0 for a leaf, up to 3 for the top of a deep outline. */
export function headingDepthScores(rawLevels: number[]): number[] {
  const children = childIndexes(rawLevels);
  const scores = rawLevels.map(() => 0);
  for (let round = 0; round < 4; round++) {
    for (let i = rawLevels.length - 1; i >= 0; i--) {
      const childScores = children[i].map((child) => scores[child]);
      const scored = childScores.filter((score) => score > 0).length;
      if (childScores.length >= 2) scores[i] = Math.max(scores[i], 1);
      if (scored >= 2) scores[i] = Math.max(scores[i], 2);
      if (scored >= 2 && childScores.some((score) => score >= 2)) scores[i] = 3;
    }
  }
  return scores;
}

function nearestTextLine(lines: WorkingLine[], from: number, step: 1 | -1): WorkingLine | undefined {
  for (let i = from + step; i >= 0 && i < lines.length; i += step) {
    if (!lines[i].protected && lines[i].text.trim() !== "") return lines[i];
  }
  return undefined;
}

/** A short numbered line next to other numbered lines is an item of a list, not a heading. */
function isListItem(lines: WorkingLine[], candidate: HeadingCandidate): boolean {
  if (candidate.kind !== "numbered" || /[:：]/.test(candidate.text)) return false;
  return [-1, 1].some((step) => {
    const neighbour = nearestTextLine(lines, candidate.index, step as 1 | -1);
    return neighbour !== undefined && listItemStart.test(neighbour.text.trimStart());
  });
}

export function relevelHeadings(lines: WorkingLine[], report: CleanupReport): WorkingLine[] {
  const candidates = lines
    .flatMap((line, index) => (line.heading ? [{ ...line.heading, index }] : []))
    .filter((candidate) => !isListItem(lines, candidate));
  const scores = headingDepthScores(candidates.map((candidate) => candidate.rawLevel));
  const relevelled = [...lines];
  candidates.forEach((candidate, i) => {
    const text = `${"#".repeat(Math.max(1, 4 - scores[i]))} ${candidate.text}`;
    if (text === lines[candidate.index].text) return;
    report.change("headingHierarchy");
    relevelled[candidate.index] = { ...lines[candidate.index], text };
  });
  return relevelled;
}
