import { Search } from "lucide-react";
import { useStore } from "zustand";
import { fileListStore } from "../../data/fileListStore";
import { shortcutKeys, workspaceSearchFieldId } from "../shell/shortcuts";
import { SortControl } from "./SortControl";

interface FileListToolsProps {
  placeholder: string;
  sortOpen: boolean;
  onSortOpenChange: (open: boolean) => void;
}

export function FileListTools({ placeholder, sortOpen, onSortOpenChange }: FileListToolsProps) {
  const query = useStore(fileListStore, (state) => state.query);
  return (
    <div className="file-list-tools">
      <label className="search-field">
        <Search size={13} aria-hidden />
        <input
          id={workspaceSearchFieldId}
          type="search"
          title={`${placeholder}（${shortcutKeys.search}）`}
          value={query}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(event) => fileListStore.getState().setQuery(event.target.value)}
        />
      </label>
      <SortControl open={sortOpen} onOpenChange={onSortOpenChange} />
    </div>
  );
}
