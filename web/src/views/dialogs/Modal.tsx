import type { ReactNode } from "react";
import { createPortal } from "react-dom";

interface ModalProps {
  title: string;
  description: string;
  onClose: () => void;
  children: ReactNode;
}

// A dialog over the whole window; a press on the backdrop closes it.
export function Modal({ title, description, onClose, children }: ModalProps) {
  return createPortal(
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="modal" role="dialog" aria-modal="true" aria-label={title}>
        <h2 className="modal-title">{title}</h2>
        <p className="modal-description">{description}</p>
        {children}
      </div>
    </div>,
    document.body,
  );
}
