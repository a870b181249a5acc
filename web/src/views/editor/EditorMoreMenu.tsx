import { useState } from "react";
import { Ellipsis } from "lucide-react";
import type { FileEntry } from "../../data/fileKinds";
import { useRenameDialog } from "../dialogs/RenameDialog";
import { fileCardMenu } from "../fileList/fileCardMenu";
import { NodeContextMenu } from "../menus/NodeContextMenu";
import { startOrganize } from "./markdownOrganize";

// "更多": what can be done with the open file, as its card's menu offers it, plus the clean-up.
export function EditorMoreMenu({ file, cleanUpBusy }: { file: FileEntry | null; cleanUpBusy: boolean }) {
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const { openRename, renameDialog } = useRenameDialog();
  const canCleanUp = file?.kind === "markdown" && !cleanUpBusy;
  return (
    <>
      <button
        type="button"
        className="icon-button"
        title="更多"
        aria-label="更多"
        aria-haspopup="menu"
        aria-expanded={at !== null}
        disabled={!file}
        onClick={(event) => {
          const box = event.currentTarget.getBoundingClientRect();
          setAt(at ? null : { x: box.right - 180, y: box.bottom + 4 });
        }}
      >
        <Ellipsis size={15} aria-hidden />
      </button>
      {file && at && (
        <NodeContextMenu
          {...fileCardMenu(file, openRename)}
          onCleanUp={canCleanUp ? () => void startOrganize(file) : undefined}
          x={at.x}
          y={at.y}
          onClose={() => setAt(null)}
        />
      )}
      {renameDialog}
    </>
  );
}
