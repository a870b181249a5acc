import { Check, CircleAlert, Cloud, LoaderCircle, type LucideIcon, PencilLine, RefreshCw } from "lucide-react";
import { useStore } from "zustand";
import { type SaveStatus, openDocumentStore, saveStatusLabels } from "../../data/openDocumentStore";
import { shortcutKeys } from "../shell/shortcuts";

const statusIcons: Record<SaveStatus, LucideIcon> = {
  idle: Cloud,
  dirty: PencilLine,
  saving: LoaderCircle,
  saved: Check,
  error: CircleAlert,
  "external-changed": RefreshCw,
};

export function SaveStatusBadge() {
  const status = useStore(openDocumentStore, (state) => state.saveStatus);
  const Icon = statusIcons[status];
  return (
    <span className={`save-status status-${status}`} role="status" title={`立即保存：${shortcutKeys.save}`}>
      <Icon size={13} aria-hidden />
      <span>{saveStatusLabels[status]}</span>
    </span>
  );
}
