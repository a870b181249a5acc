import { commandClient } from "../../data/commandClient";
import { showToast } from "../shell/toast";

export async function revealFile(path: string, name: string): Promise<void> {
  try {
    await commandClient.revealInFinder(path);
    showToast("已在访达中显示");
  } catch {
    showToast(`阶段 A Mock：在访达中显示 ${name}`);
  }
}
