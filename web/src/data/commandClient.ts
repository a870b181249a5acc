import type { AppConfig } from "./records";
import "./hostBridge.d";

// The only module that talks to the host. Host presence is checked on every call.
export const commandClient = {
  get isHostAvailable(): boolean {
    return typeof window !== "undefined" && window.quilloraHost !== undefined;
  },

  async loadAppConfig(): Promise<AppConfig | null> {
    const host = window.quilloraHost;
    if (!host) return null;
    return host.invoke<AppConfig>("load_app_config", {});
  },
};
