import { useStore } from "zustand";
import { workspaceStore } from "../../data/workspaceStore";
import { showToast } from "../shell/toast";

async function resetSettings() {
  try {
    await workspaceStore.getState().resetSettings();
    showToast("已重置设置，无法读取的设置文件已另存在同一文件夹");
  } catch (failure) {
    showToast(String(failure));
  }
}

// Stays while the settings cannot be read: nothing the user changes is saved until they are reset.
export function SettingsNotice() {
  const reason = useStore(workspaceStore, (state) => state.settingsError);
  if (reason === null) return null;
  return (
    <div className="settings-notice" role="alert">
      <p>设置文件无法读取，资料夹与置顶等更改不会被保存。</p>
      <p className="settings-notice-reason">{reason}</p>
      <button type="button" onClick={() => void resetSettings()}>
        重置设置
      </button>
    </div>
  );
}
