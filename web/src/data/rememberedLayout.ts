import { commandClient } from "./commandClient";
import { paneWidthStore } from "./paneWidthStore";
import { themeStore } from "./themeStore";
import { treeExpansionStore } from "./treeExpansionStore";

// The window comes back as it was left: paper theme, expanded folders, pane widths. Unreadable
// settings leave the defaults in place.
export async function restoreRememberedLayout(): Promise<void> {
  const config = await commandClient.loadAppConfig().catch(() => null);
  if (!config) return;
  themeStore.getState().restoreTheme(config.editorTheme);
  treeExpansionStore.getState().restoreExpansion(config.treeExpansion);
  paneWidthStore.getState().restoreWidths(config.paneWidths);
}
