// Steps of the journey as real X input into a window that runs without automation: clicks at
// the page positions measured in a window of the same size, typing, the menu bar by keyboard.
import { setTimeout as sleep } from "node:timers/promises";

export function xInputSteps(targets, xWindow) {
  // The page starts below the menu bar.
  const top = xWindow.height - targets.viewportHeight;
  const click = (point, button = 1) => xWindow.click(point.x, top + point.y, button);
  // Below the top card, which the outside writes keep taking (the note they append to, the
  // files of a burst), so typed words land in notes nothing else writes.
  const anyCard = (random) => targets.cards[1 + random.below(targets.cards.length - 1)];
  return {
    async openNote(random) {
      await click(anyCard(random));
      await sleep(800);
    },
    async type(random) {
      await click(targets.editor);
      await xWindow.keys("ctrl+End");
      // ASCII only: xdotool types other letters by remapping a spare key on the fly.
      await xWindow.type(` typed ${random.below(100_000)}`);
      await xWindow.keys("Return");
    },
    async searchAndOpenHit(random) {
      await click(targets.search);
      await xWindow.type(random.below(2) ? "shared" : `word-${String(1 + random.below(50)).padStart(2, "0")}`);
      await sleep(1200);
      await click(targets.cards[0]);
      await sleep(800);
      await click(targets.search);
      await xWindow.keys("ctrl+a", "BackSpace");
    },
    async contextMenu(random) {
      await click(anyCard(random), 3);
      await sleep(400);
      await xWindow.keys("Escape");
      await click(targets.search);
    },
    // Opens the menu bar, moves along it and closes it again; nothing is activated.
    async menuBar() {
      await xWindow.keys("F10");
      await sleep(300);
      await xWindow.keys("Right", "Right");
      await sleep(300);
      await xWindow.keys("Escape", "Escape", "Escape");
      await click(targets.search);
    },
    async recentlyDeleted() {
      await click(targets.recentlyDeleted);
      await sleep(800);
      await click(targets.allFiles);
    },
  };
}
