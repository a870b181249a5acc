export const toastEvent = "quillora:toast";
export const toastDurationMs = 2200;

// A step the message offers to take back what was just done.
export interface ToastAction {
  label: string;
  run: () => void;
}

export function showToast(message: string, action?: ToastAction): void {
  window.dispatchEvent(new CustomEvent(toastEvent, { detail: { message, action } }));
}
