import { useEffect, useRef, useState } from "react";
import type { ReactElement } from "react";
import { failureText } from "../common/failureText";
import { Modal } from "./Modal";
import { renameSelectionRange, validateNodeName, type NodeNameKind } from "./nodeName";

// What a menu asks the rename dialog for.
export interface RenameRequest {
  title: string;
  initialName: string;
  kind: NodeNameKind;
  onRename: (name: string) => Promise<unknown>;
}

const descriptions: Record<NodeNameKind, string> = {
  file: "修改真实本地文件名称，父级位置不变。",
  directory: "修改真实本地文件夹名称，内部文件保持不变。",
};

// The rename dialog of one pane: `openRename` shows it for a request, `renameDialog` goes into the
// pane. Each opening mounts the form afresh: the initial name, no error, not busy.
export function useRenameDialog(): { openRename: (request: RenameRequest) => void; renameDialog: ReactElement | null } {
  const [request, setRequest] = useState<RenameRequest | null>(null);
  const renameDialog = request && <RenameForm {...request} onClose={() => setRequest(null)} />;
  return { openRename: setRequest, renameDialog };
}

function RenameForm({ title, initialName, kind, onClose, onRename }: RenameRequest & { onClose: () => void }) {
  const [name, setName] = useState(initialName);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const focus = requestAnimationFrame(() => {
      field.current?.focus();
      field.current?.setSelectionRange(...renameSelectionRange(initialName, kind));
    });
    return () => cancelAnimationFrame(focus);
  }, [initialName, kind]);

  const confirm = async () => {
    const problem = validateNodeName(name);
    if (problem) {
      setError(problem);
      return;
    }
    const trimmed = name.trim();
    if (trimmed === initialName) {
      onClose();
      return;
    }
    setBusy(true);
    try {
      await onRename(trimmed);
      onClose();
    } catch (failure) {
      setBusy(false);
      setError(failureText(failure));
    }
  };

  return (
    <Modal title={title} description={descriptions[kind]} onClose={onClose}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) void confirm();
        }}
      >
        <label className="modal-field">
          <span>名称</span>
          <input
            ref={field}
            value={name}
            disabled={busy}
            onChange={(event) => {
              setName(event.target.value);
              setError("");
            }}
            onKeyDown={(event) => {
              if (event.key === "Escape") onClose();
            }}
          />
        </label>
        <p className="modal-error" role="alert">
          {error}
        </p>
        <div className="modal-actions">
          <button type="button" disabled={busy} onClick={onClose}>
            取消
          </button>
          <button type="submit" className="primary" disabled={busy || !name.trim()}>
            {busy ? "重命名中…" : "重命名"}
          </button>
        </div>
      </form>
    </Modal>
  );
}
