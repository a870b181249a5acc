#pragma once

#include "models/results.h"
#include "utils/result.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillora {

class FileWatcher;

// The host's only managed state: the active watcher, swapped whole under the lock.
struct WatcherState {
    std::mutex mutex;
    std::shared_ptr<FileWatcher> active;
};

// Where no display exists (a server), the folder chooser cannot be shown.
inline constexpr char const no_display_message[] = "没有可用的图形显示，无法打开文件夹选择器";

// The platform's modal folder chooser. Answers the chosen folder, or nothing when cancelled.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual Result<std::optional<std::string>> choose_folder() = 0;
};

// What the commands receive from the front door that runs them.
struct AppContext {
    // Delivers a "quillora://file-watch" event; callable from any thread.
    std::function<void(FileWatchEvent const&)> emit_file_watch;
    // Null where the front door has no way to show a chooser.
    FolderPicker* folder_picker { nullptr };
    WatcherState watcher_state;
};

}
