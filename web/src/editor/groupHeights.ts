// A run of blocks never drawn has an estimated height (see blockGroups), and a position kept from
// before (a view restored from the last session, a find jump) would then land elsewhere. So once a
// note is in, its runs are drawn a few at a time, each once, and keep their real height after.
// The runs are marked by decorations: the library makes the change to its own elements itself.
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { Decoration, DecorationSet, type EditorView } from "@milkdown/kit/prose/view";
import type { Node } from "@milkdown/kit/prose/model";
import { $prose } from "@milkdown/kit/utils";

const groupsPerFrame = 8;
// A page that paints no frames (hidden) has nothing to keep in place: the pass goes on without them.
const frameWaitMs = 100;

const drawingKey = new PluginKey<DecorationSet>("QUILLORA_GROUP_HEIGHTS");

export const groupHeights = $prose(
  () =>
    new Plugin<DecorationSet>({
      key: drawingKey,
      state: {
        init: () => DecorationSet.empty,
        apply: (tr, drawing) => (tr.getMeta(drawingKey) as DecorationSet | undefined) ?? drawing.map(tr.mapping, tr.doc),
      },
      props: { decorations: (state) => drawingKey.getState(state) },
    }),
);

// The groups `first` to `first + groupsPerFrame - 1`, marked for drawing.
function drawing(doc: Node, first: number): DecorationSet {
  const marks: Decoration[] = [];
  doc.forEach((group, position, index) => {
    if (index >= first && index < first + groupsPerFrame) marks.push(Decoration.node(position, position + group.nodeSize, { class: "is-drawn-once" }));
  });
  return DecorationSet.create(doc, marks);
}

// After the next frame has been drawn (a frame's callbacks run before it is laid out).
const frameDrawn = () =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, frameWaitMs);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      setTimeout(resolve, 0);
    });
  });

// Resolves when every run has been drawn once, or once `stopped`; `waitForKeys` holds it while the user types.
export async function drawEveryGroupOnce(view: () => EditorView, waitForKeys: () => Promise<void>, stopped: () => boolean): Promise<void> {
  const mark = (set: (doc: Node) => DecorationSet) => view().dispatch(view().state.tr.setMeta(drawingKey, set(view().state.doc)).setMeta("addToHistory", false));
  for (let first = 0; first < view().state.doc.childCount; first += groupsPerFrame) {
    await waitForKeys();
    if (stopped()) return;
    mark((doc) => drawing(doc, first));
    await frameDrawn();
    if (stopped()) return;
  }
  mark(() => DecorationSet.empty);
}
