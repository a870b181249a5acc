import { useState } from "react";
import type { DragEvent } from "react";
import { createStore } from "zustand/vanilla";
import type { FileEntry } from "../../data/fileKinds";
import { parentPathOf } from "../../data/workspaceTree";
import { moveFileWithToast } from "./fileActions";

// The card being dragged. A drag's data cannot be read before the drop, so the folders judge
// whether they take it from here while it hovers over them.
const cardDragStore = createStore<{ dragged: FileEntry | null }>(() => ({ dragged: null }));

export function startCardDrag(file: FileEntry, event: DragEvent): void {
  event.dataTransfer.effectAllowed = "move";
  event.dataTransfer.setData("text/plain", file.path);
  cardDragStore.setState({ dragged: file });
}

export function endCardDrag(): void {
  cardDragStore.setState({ dragged: null });
}

interface DropFolder {
  id: string;
  name: string;
  path: string;
}

// A folder takes a card of its own root that lies elsewhere; any other drop is refused where
// it hovers (no highlight, the pointer's no-drop sign).
function takes(rootId: string, folder: DropFolder, file: FileEntry | null): file is FileEntry {
  return file !== null && file.rootFolderId === rootId && parentPathOf(file.path) !== folder.path;
}

// Makes a folder row a drop target for cards: `isDropTarget` while a card it takes hovers over it.
export function useFolderDropTarget(rootId: string, folder: DropFolder) {
  const [isDropTarget, setIsDropTarget] = useState(false);
  // Accepting on entering as well as on hovering: the first says at once that a drop is taken.
  const accept = (event: DragEvent) => {
    if (!takes(rootId, folder, cardDragStore.getState().dragged)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    setIsDropTarget(true);
  };
  const dropProps = {
    onDragEnter: accept,
    onDragOver: accept,
    onDragLeave(event: DragEvent) {
      if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setIsDropTarget(false);
    },
    onDrop(event: DragEvent) {
      setIsDropTarget(false);
      const file = cardDragStore.getState().dragged;
      endCardDrag();
      if (!takes(rootId, folder, file)) return;
      event.preventDefault();
      void moveFileWithToast(file, folder);
    },
  };
  return { isDropTarget, dropProps };
}
