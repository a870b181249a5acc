export const toastEvent = "quillora:toast";
export const toastDurationMs = 2200;

// A step the message offers to take back what was just done.
export interface ToastAction {
  label: string;
  run: () => void;
}

export interface ToastDetail {
  message: string;
  action?: ToastAction;
  // Says where the user's words went: an ordinary message that follows at once waits for its end
  // instead of replacing it unread.
  aboutKeptWords?: boolean;
}

export function showToast(message: string, action?: ToastAction): void {
  window.dispatchEvent(new CustomEvent<ToastDetail>(toastEvent, { detail: { message, action } }));
}

export function showKeptWordsToast(message: string): void {
  window.dispatchEvent(new CustomEvent<ToastDetail>(toastEvent, { detail: { message, aboutKeptWords: true } }));
}
