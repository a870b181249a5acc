import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { type ToastAction, type ToastDetail, toastDurationMs, toastEvent } from "./toast";

interface ShownToast {
  message: string;
  action: ToastAction | null;
  serial: number;
}

// One message at a time: a new one replaces the shown one and restarts the timer, except that a
// message about kept words is shown its full time; the latest ordinary message follows it.
export function ToastHost() {
  const [toast, setToast] = useState<ShownToast | null>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let serial = 0;
    let keptWordsShown = false;
    let waiting: Partial<ToastDetail> | null = null;
    const show = (detail: Partial<ToastDetail>) => {
      clearTimeout(timer);
      serial += 1;
      keptWordsShown = detail.aboutKeptWords === true;
      setToast({ message: String(detail.message ?? ""), action: detail.action ?? null, serial });
      timer = setTimeout(() => {
        const next = waiting;
        waiting = null;
        if (next) show(next);
        else setToast(null);
      }, toastDurationMs);
    };
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent<Partial<ToastDetail> | null>).detail ?? {};
      if (keptWordsShown && !detail.aboutKeptWords) waiting = detail;
      else show(detail);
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
