// A run of blocks never drawn has an estimated height (see blockGroups), and a position kept from
// before (a view restored from the last session, a find jump) would then land elsewhere. So once a
// note is in, its runs are drawn a few at a time, each once, and keep their real height after. It
// is done by a style rule of this editor's own: the editor's elements are never touched, so the
// library never sees a change it did not make.
const groupsPerFrame = 8;
// A page that paints no frames (hidden) has nothing to keep in place: the pass goes on without them.
const frameWaitMs = 100;

let nextHostId = 0;

// After the next frame has been drawn (a frame's callbacks run before it is laid out).
const frameDrawn = () =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, frameWaitMs);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      setTimeout(resolve, 0);
    });
  });

// Resolves when every run has been drawn once, or at `stop`; `waitForKeys` holds it while the user types.
export function drawEveryGroupOnce(host: HTMLElement, groupCount: () => number, waitForKeys: () => Promise<void>, stopped: () => boolean): Promise<void> {
  const hostId = String((nextHostId += 1));
  host.dataset.groupHeights = hostId;
  const rule = document.createElement("style");
  document.head.append(rule);
  const run = async () => {
    for (let first = 1; first <= groupCount() && !stopped(); first += groupsPerFrame) {
      await waitForKeys();
      rule.textContent = `[data-group-heights="${hostId}"] .ProseMirror > .editor-block-group:nth-child(n + ${first}):nth-child(-n + ${first + groupsPerFrame - 1}) { content-visibility: visible; }`;
      await frameDrawn();
    }
  };
  return run().finally(() => {
    rule.remove();
    delete host.dataset.groupHeights;
  });
}
