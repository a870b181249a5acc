import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { toastDurationMs, toastEvent } from "./toast";

interface ShownToast {
  message: string;
  serial: number;
}

// One message at a time: a new one replaces the shown one and restarts the timer.
export function ToastHost() {
  const [toast, setToast] = useState<ShownToast | null>(null);

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let serial = 0;
    const onToast = (event: Event) => {
      const message = String((event as CustomEvent<{ message?: unknown }>).detail?.message ?? "");
      clearTimeout(timer);
      serial += 1;
      setToast({ message, serial });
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
    </div>,
    mount,
  );
}
