import { useEffect, useRef, useState } from "react";
import { Modal } from "./Modal";

export interface NewRootFolderDialogProps {
  open: boolean;
  onClose: () => void;
  onCreate: (name: string) => void;
  description?: string;
  locationHint?: string;
}

export function NewRootFolderDialog({
  open,
  onClose,
  onCreate,
  description = "选择一个本地位置后创建新资料夹。",
  locationHint = "点击创建后选择位置",
}: NewRootFolderDialogProps) {
  // Kept across openings: a typed name is offered again next time.
  const [name, setName] = useState("新建资料夹");
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    const focus = requestAnimationFrame(() => field.current?.select());
    return () => cancelAnimationFrame(focus);
  }, [open]);

  if (!open) return null;
  return (
    <Modal title="新建资料夹" description={description} onClose={onClose}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          onClose();
          onCreate(name);
        }}
      >
        <label className="modal-field">
          <span>名称</span>
          <input
            ref={field}
            value={name}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Escape") onClose();
            }}
          />
        </label>
        <p className="modal-location">位置　{locationHint}</p>
        <div className="modal-actions">
          <button type="button" onClick={onClose}>
            取消
          </button>
          <button type="submit" className="primary">
            创建
          </button>
        </div>
      </form>
    </Modal>
  );
}
