import { commandClient } from "../../data/commandClient";
import { workspaceStore } from "../../data/workspaceStore";
import { showToast } from "../shell/toast";

// With the host: pick a parent, make the folder there and add it as a root. In the browser: a sample root.
export async function createRootFolderWithToast(name: string): Promise<void> {
  try {
    if (!commandClient.isHostAvailable) {
      workspaceStore.getState().addMockFolder(name);
      showToast(`已在桌面模拟创建“${name}”`);
      return;
    }
    const parent = await commandClient.selectParentFolder();
    if (!parent) return;
    const root = await commandClient.createRootFolder(parent, name);
    await workspaceStore.getState().addRootFolder(root);
    showToast(`已创建并加入“${name}”`);
  } catch {
    // A refused creation shows nothing; the sidebar stays as it was.
  }
}
