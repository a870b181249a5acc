// List items drawn by a plain node view: the marker is text ("•", the item's number) or a task
// box drawn by the style sheet. The library's own list-item view mounts a component per item
// and sanitises its icon markup each time, which made long notes take many seconds to open.
import { listItemSchema } from "@milkdown/kit/preset/commonmark";
import type { Node } from "@milkdown/kit/prose/model";
import type { NodeViewConstructor } from "@milkdown/kit/prose/view";
import { $view } from "@milkdown/kit/utils";

function drawMarker(item: HTMLElement, marker: HTMLElement, node: Node) {
  const { checked, listType, label } = node.attrs as { checked: boolean | null; listType: string; label: string };
  const task = checked !== null && checked !== undefined;
  item.dataset.itemType = task ? "task" : listType;
  item.dataset.checked = task ? String(checked) : "";
  marker.textContent = task ? "" : listType === "bullet" ? "•" : label;
}

export const listItemView = $view(listItemSchema.node, (): NodeViewConstructor => (initialNode, view, getPos) => {
  let node = initialNode;
  const item = document.createElement("li");
  item.className = "list-item-view";
  const marker = document.createElement("span");
  marker.className = "list-item-marker";
  marker.contentEditable = "false";
  const content = document.createElement("div");
  content.className = "list-item-content";
  item.append(marker, content);
  drawMarker(item, marker, node);

  // A press on a task box ticks it while the document can be edited.
  marker.addEventListener("mousedown", (event) => {
    const checked = node.attrs.checked as boolean | null;
    if (checked === null || checked === undefined || !view.editable) return;
    event.preventDefault();
    const position = getPos();
    if (position === undefined) return;
    view.dispatch(view.state.tr.setNodeAttribute(position, "checked", !checked));
  });

  return {
    dom: item,
    contentDOM: content,
    update: (next) => {
      if (next.type !== node.type) return false;
      node = next;
      drawMarker(item, marker, node);
      return true;
    },
    ignoreMutation: (mutation) => !content.contains(mutation.target) || mutation.target === content && mutation.type === "attributes",
  };
});
