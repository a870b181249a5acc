import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { type ToastAction, toastDurationMs, toastEvent } from "./toast";

interface ShownToast {
  message: string;
  action: ToastAction | null;
  serial: number;
}

// One message at a time: a new one replaces the shown one and restarts the timer.
export function ToastHost() {
  const [toast, setToast] = useState<ShownToast | null>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let serial = 0;
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent<{ message?: unknown; action?: ToastAction }>).detail;
      clearTimeout(timer);
      serial += 1;
      setToast({ message: String(detail?.message ?? ""), action: detail?.action ?? null, serial });
      timer = setTimeout(() => setToast(null), toastDurationMs);
    };
    window.addEventListener(toastEvent, onToast);
    return () => {
      window.removeEventListener(toastEvent, onToast);
      clearTimeout(timer);
    };
  }, []);

  const mount = document.getElementById("toast-root");
  if (!toast || !mount) return null;
  // The key restarts the entry animation for every new message.
  return createPortal(
    <div key={toast.serial} className="toast" role="status">
      {toast.message}
      {toast.action && (
        <button
          type="button"
          className="toast-action"
          onClick={() => {
            setToast(null);
            toast.action?.run();
          }}
        >
          {toast.action.label}
        </button>
      )}
    </div>,
    mount,
  );
}
