#pragma once

#include "app/command_table.h"
#include "models/results.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct inotify_event;

namespace quillora {

// The event for one notification: paths with an ignored component are dropped and the rest
// become text, in the notifier's order; nothing when no path is left.
std::optional<FileWatchEvent> make_file_watch_event(std::string event_type, std::vector<std::string> const& paths);

// A recursive inotify watcher: one watch per folder, folders that appear later are watched
// (and scanned) as they come, and events are delivered on the watcher's own thread.
// Dropping it ends the thread and closes its descriptors.
class FileWatcher {
public:
    using Callback = std::function<void(FileWatchEvent const&)>;

    // Watches every existing path of `roots` (missing ones are skipped). Fails with the
    // system's text when the notifier cannot be made or a path cannot be added.
    static Result<std::unique_ptr<FileWatcher>> create(std::vector<std::string> const& roots, Callback callback);

    ~FileWatcher();
    FileWatcher(FileWatcher const&) = delete;
    FileWatcher& operator=(FileWatcher const&) = delete;

private:
    enum class Scan {
        Root,         // a watched root: a failure to watch it fails
        ReturnedRoot, // a root's path named again: what it holds is reported, like a new folder's
        NewFolder,    // a folder that appeared: what it holds before its watch is reported
    };

    struct Identity {
        dev_t device;
        ino_t inode;
        bool operator==(Identity const&) const = default;
    };

    // A root as given, and what its path named when it was watched: nothing while it is gone.
    struct Root {
        std::string path;
        std::string name; // the last component, as the parent's events name it
        std::optional<Identity> watched;
    };

    FileWatcher(int inotify_fd, int wake_fd, Callback callback);

    Result<void> watch_tree(std::string const& top, Scan scan);
    void forget_tree(std::string const& top);
    bool rename_tree(std::string const& from, std::string const& to);
    void folder_arrived(std::string const& path, std::uint32_t cookie, bool watchable);
    void watch_root_parent(std::size_t root_index);
    void follow_root(Root& root);
    void follow_roots_named(int parent_wd, std::string_view name);
    std::vector<std::string> root_paths() const;
    void run();
    void handle(::inotify_event const& event);
    void emit(char const* event_type, std::vector<std::string> const& paths) const;

    int m_inotify_fd;
    int m_wake_fd;
    Callback m_callback;
    std::vector<Root> m_roots;
    // Touched only by the creating thread until the watcher thread starts, then only by it.
    std::unordered_map<int, std::string> m_folders;
    std::unordered_set<int> m_root_watches;
    // Watches on the folders that hold the roots, which see a root's name leave or come back:
    // each with the indexes of its roots in `m_roots`.
    std::unordered_map<int, std::vector<std::size_t>> m_root_parents;
    // A folder that moved away, kept until the next event tells whether it moved within
    // the roots (the kernel queues both halves of a rename together).
    struct Departure {
        std::uint32_t cookie;
        std::string path;
    };
    std::optional<Departure> m_departed;
    std::thread m_thread;
};

// Replaces the active watcher by one over `paths`; when this fails the old one stays.
Result<void> watch_paths(std::vector<std::string> const& paths, AppContext& context);

void register_watcher_commands(CommandTable& table);

}
