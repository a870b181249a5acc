// Links in a note open in the system's browser or mail program, never inside the window.
import { commandClient } from "../../data/commandClient";
import { showToast } from "../shell/toast";

const openableAddress = /^(?:https?:|mailto:)/i;

// A note may hold any address; only web and mail links leave the app, others are refused.
export async function openLinkAddress(address: string): Promise<void> {
  if (!openableAddress.test(address.trim())) {
    showToast("链接打开失败");
    return;
  }
  try {
    await commandClient.openExternalUrl(address.trim());
  } catch {
    showToast("链接打开失败");
  }
}

export const linkAddressAt = (target: EventTarget | null): string | null =>
  target instanceof Element ? (target.closest("a[href]")?.getAttribute("href") ?? null) : null;

// While editing, a plain click on a link places the caret; otherwise the click opens the link.
export function handleDocumentLinkClick(event: MouseEvent | React.MouseEvent, editing: boolean): void {
  const address = linkAddressAt(event.target);
  if (address === null) return;
  if (editing && !event.metaKey && !event.ctrlKey) return;
  event.preventDefault();
  event.stopPropagation();
  void openLinkAddress(address);
}
