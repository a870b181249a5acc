export const toastEvent = "quillora:toast";
export const toastDurationMs = 2200;

export function showToast(message: string): void {
  window.dispatchEvent(new CustomEvent(toastEvent, { detail: { message } }));
}
