// The one hand-over point for edits the editing surface has not reported yet (the Markdown
// editor turns its document into text only after a pause in typing). Every action that reads
// the open text or changes what is shown calls `takeUnreportedEdits` first, so the store holds
// every typed key before it is read.
import { registerReset } from "./storeReset";

let handOver: (() => void) | null = null;
// Keys held for a new note whose editor has not taken them yet.
let heldKeysHandOver: (() => void) | null = null;

// The mounted editing surface registers its hand-over; null when it goes away.
export function registerEditHandOver(reportNow: (() => void) | null): void {
  handOver = reportNow;
}

export function registerHeldKeysHandOver(handOverHeld: (() => void) | null): void {
  heldKeysHandOver = handOverHeld;
}

registerReset(() => {
  registerEditHandOver(null);
  registerHeldKeysHandOver(null);
});

export function takeUnreportedEdits(): void {
  handOver?.();
  heldKeysHandOver?.();
}
