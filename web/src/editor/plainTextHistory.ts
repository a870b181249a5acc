// Undo and redo of the plain-text editor. Its text area holds only the lines near the view and is
// refilled as the view moves, which empties the text area's own history: the editor keeps its own.
import type { TextChange } from "./plainTextPieces";
import type { TextSelection } from "./textTransforms";

interface HistoryStep {
  change: TextChange;
  selectionAfter: TextSelection;
  at: number;
}

// What undoing or redoing a step does to the text, and where the selection goes.
export interface HistoryMove {
  change: TextChange;
  selection: TextSelection;
}

const typingPauseMs = 1000;
const stepLimit = 500;

// Keys typed one after another, or deleted one after another, undo together.
function continues(last: TextChange, next: TextChange): TextChange | null {
  if (!last.removed && !next.removed && next.start === last.start + last.inserted.length && !next.inserted.includes("\n")) {
    return { ...last, inserted: last.inserted + next.inserted };
  }
  if (!last.inserted && !next.inserted && next.start + next.removed.length === last.start) {
    return { start: next.start, removed: next.removed + last.removed, inserted: "" };
  }
  if (!last.inserted && !next.inserted && next.start === last.start) return { ...last, removed: last.removed + next.removed };
  return null;
}

const inverse = (change: TextChange): TextChange => ({ start: change.start, removed: change.inserted, inserted: change.removed });

// Undoing a step selects the text it puts back.
const restoredRange = (change: TextChange): TextSelection => ({ start: change.start, end: change.start + change.removed.length });

export function createEditHistory() {
  const done: HistoryStep[] = [];
  const undone: HistoryStep[] = [];
  return {
    record(change: TextChange, selectionAfter: TextSelection, now = Date.now()) {
      undone.length = 0;
      const last = done.at(-1);
      const merged = last && now - last.at < typingPauseMs ? continues(last.change, change) : null;
      if (last && merged) {
        done[done.length - 1] = { change: merged, selectionAfter, at: now };
        return;
      }
      done.push({ change, selectionAfter, at: now });
      if (done.length > stepLimit) done.shift();
    },
    undo(): HistoryMove | null {
      const step = done.pop();
      if (!step) return null;
      undone.push(step);
      return { change: inverse(step.change), selection: restoredRange(step.change) };
    },
    redo(): HistoryMove | null {
      const step = undone.pop();
      if (!step) return null;
      done.push({ ...step, at: 0 });
      return { change: step.change, selection: step.selectionAfter };
    },
  };
}

export type EditHistory = ReturnType<typeof createEditHistory>;
