#include "commands/watcher.h"

#include "utils/ignore_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace quillora {

namespace {

constexpr std::uint32_t watch_mask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_MOVE_SELF;

// A folder below a root that cannot be watched because it just went away or is closed to
// us: the tree is watched without it, as a recursive notifier would.
bool skippable_below_root(int error_number)
{
    return error_number == ENOENT || error_number == ENOTDIR || error_number == EACCES;
}

// What a parent's watch needs to see a root's name leave or come back, or the parent itself go.
// Added to whatever that folder is already watched for.
constexpr std::uint32_t root_parent_mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;

// Whether `path` is `top` or lies below it, however `top` ends.
bool is_at_or_below(std::string_view path, std::string_view top)
{
    return path.starts_with(top) && (path.size() == top.size() || top.ends_with('/') || path[top.size()] == '/');
}

bool is_folder_entry(dirent const& entry, std::string const& path)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}

std::optional<FileWatchEvent> make_file_watch_event(std::string event_type, std::vector<std::string> const& paths)
{
    FileWatchEvent event { std::move(event_type), {} };
    for (auto const& path : paths) {
        if (!has_ignored_component(path))
            event.paths.push_back(path_to_string(path));
    }
    if (event.paths.empty())
        return std::nullopt;
    return event;
}

FileWatcher::FileWatcher(int inotify_fd, int wake_fd, Callback callback)
    : m_inotify_fd(inotify_fd), m_wake_fd(wake_fd), m_callback(std::move(callback))
{
}

Result<std::unique_ptr<FileWatcher>> FileWatcher::create(std::vector<std::string> const& roots, Callback callback)
{
    int inotify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0)
        return last_os_error();
    int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) {
        int saved_errno = errno;
        close(inotify_fd);
        return os_error(saved_errno);
    }
    std::unique_ptr<FileWatcher> watcher(new FileWatcher(inotify_fd, wake_fd, std::move(callback)));
    for (auto const& root : roots) {
        struct stat info {};
        if (stat(root.c_str(), &info) != 0)
            continue;
        TRY_VOID(watcher->watch_tree(root, Scan::Root));
        if (std::any_of(watcher->m_roots.begin(), watcher->m_roots.end(), [&](Root const& known) { return known.path == root; }))
            continue;
        std::string name(last_component(root).value_or(""));
        watcher->m_roots.push_back({ root, std::move(name), Identity { info.st_dev, info.st_ino } });
        watcher->watch_root_parent(watcher->m_roots.size() - 1);
    }
    try {
        watcher->m_thread = std::thread([raw = watcher.get()] { raw->run(); });
    } catch (std::system_error const& error) {
        return os_error(error.code().value());
    }
    return watcher;
}

FileWatcher::~FileWatcher()
{
    if (m_thread.joinable()) {
        std::uint64_t const one = 1;
        // An eventfd write cannot fail short of overflowing its counter.
        (void)!write(m_wake_fd, &one, sizeof one);
        m_thread.join();
    }
    close(m_inotify_fd);
    close(m_wake_fd);
}

// Watches `top` and every folder below it, except folders with an ignored name: nothing
// below them could ever be reported, and each watch counts against the user's limit.
Result<void> FileWatcher::watch_tree(std::string const& top, Scan scan)
{
    std::vector<std::string> pending { top };
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        bool const is_root = scan != Scan::NewFolder && folder == top;
        // A root may be a file or a link; below it, only real folders are followed.
        int wd = inotify_add_watch(m_inotify_fd, folder.c_str(), watch_mask | (is_root ? 0 : IN_ONLYDIR | IN_DONT_FOLLOW));
        if (wd < 0) {
            if (!is_root && skippable_below_root(errno))
                continue;
            return last_os_error();
        }
        m_folders[wd] = folder;
        if (is_root)
            m_root_watches.insert(wd);

        DIR* dir = opendir(folder.c_str());
        if (!dir)
            continue;
        while (dirent* entry = readdir(dir)) {
            std::string_view const name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string child = join_path(folder, name);
            if (scan != Scan::Root)
                emit("file-created", { child });
            if (!is_ignored_name(name) && is_folder_entry(*entry, child))
                pending.push_back(std::move(child));
        }
        closedir(dir);
    }
    return {};
}

// Drops the watches of a folder that left the roots. A folder that also holds a root keeps
// its watch, which then serves only to follow that root.
void FileWatcher::forget_tree(std::string const& top)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (is_at_or_below(it->second, top)) {
            if (!m_root_parents.contains(it->first))
                inotify_rm_watch(m_inotify_fd, it->first);
            m_root_watches.erase(it->first);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

// A folder moved within the roots keeps its watches (they follow the inode, so nothing made
// inside meanwhile is missed); only the names change. False when nothing there was watched.
bool FileWatcher::rename_tree(std::string const& from, std::string const& to)
{
    bool renamed = false;
    for (auto& [wd, folder] : m_folders) {
        if (is_at_or_below(folder, from)) {
            folder = to + folder.substr(from.size());
            renamed = true;
        }
    }
    return renamed;
}

void FileWatcher::folder_arrived(std::string const& path, std::uint32_t cookie, bool watchable)
{
    auto departed = std::exchange(m_departed, std::nullopt);
    bool const moved_within = departed && departed->cookie == cookie;
    if (moved_within && watchable && rename_tree(departed->path, path))
        return;
    if (moved_within)
        forget_tree(departed->path);
    if (watchable)
        (void)watch_tree(path, Scan::NewFolder);
}

// Best effort: without this watch the root is still watched, only not followed once it leaves.
void FileWatcher::watch_root_parent(std::size_t root_index)
{
    Root const& root = m_roots[root_index];
    auto parent = parent_path(root.path);
    if (!parent || root.name.empty())
        return;
    int wd = inotify_add_watch(m_inotify_fd, parent->empty() ? "." : parent->c_str(), root_parent_mask);
    if (wd >= 0)
        m_root_parents[wd].push_back(root_index);
}

// Brings a root's watches in line with what its path names now. A root that left its path
// (moved, removed, replaced) is reported removed once and its watches are dropped: they follow
// the folder, and would report its new place under the old names. Whatever appears at the
// path later is watched as the root again, and reported with what it holds.
void FileWatcher::follow_root(Root& root)
{
    std::optional<Identity> now;
    if (struct stat info {}; stat(root.path.c_str(), &info) == 0)
        now = Identity { info.st_dev, info.st_ino };
    if (root.watched && root.watched != now) {
        root.watched.reset();
        forget_tree(root.path);
        emit("file-deleted", { root.path });
        // A root inside another root: that one still needs the folders just dropped, under
        // the names they have now.
        for (auto const& other : m_roots) {
            if (other.watched && is_at_or_below(root.path, other.path))
                (void)watch_tree(other.path, Scan::Root);
        }
    }
    if (!root.watched && now) {
        emit("file-created", { root.path });
        if (watch_tree(root.path, Scan::ReturnedRoot))
            root.watched = now;
    }
}

// An event of a root's parent: one naming a root, or the parent's own move, may change what
// the root's path names.
void FileWatcher::follow_roots_named(int parent_wd, std::string_view name)
{
    auto parent = m_root_parents.find(parent_wd);
    if (parent == m_root_parents.end())
        return;
    for (std::size_t index : parent->second) {
        if (name.empty() || m_roots[index].name == name)
            follow_root(m_roots[index]);
    }
}

std::vector<std::string> FileWatcher::root_paths() const
{
    std::vector<std::string> paths;
    for (auto const& root : m_roots)
        paths.push_back(root.path);
    return paths;
}

void FileWatcher::run()
{
    alignas(struct inotify_event) char buffer[64 * 1024];
    pollfd fds[2] = { { m_inotify_fd, POLLIN, 0 }, { m_wake_fd, POLLIN, 0 } };
    while (true) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        ssize_t got = read(m_inotify_fd, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        for (ssize_t offset = 0; offset < got;) {
            auto const* event = reinterpret_cast<struct inotify_event const*>(buffer + offset);
            handle(*event);
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
    }
}

void FileWatcher::handle(struct inotify_event const& event)
{
    if (event.mask & IN_Q_OVERFLOW) {
        // Changes were lost, folders made meanwhile among them: watch every folder that is
        // not watched yet, then report the roots once, so that whatever is done after the
        // event is seen.
        if (auto departed = std::exchange(m_departed, std::nullopt))
            forget_tree(departed->path);
        for (auto& root : m_roots)
            follow_root(root);
        for (auto const& root : m_roots) {
            if (root.watched)
                (void)watch_tree(root.path, Scan::Root);
        }
        emit("file-renamed", root_paths());
        return;
    }
    bool const returning = (event.mask & IN_MOVED_TO) && m_departed && m_departed->cookie == event.cookie;
    if (m_departed && !returning)
        forget_tree(std::exchange(m_departed, std::nullopt)->path);
    if (event.mask & IN_IGNORED) {
        m_root_parents.erase(event.wd);
        m_root_watches.erase(event.wd);
        m_folders.erase(event.wd);
        return;
    }
    follow_roots_named(event.wd, event.len > 0 ? std::string_view(event.name) : std::string_view());
    auto folder = m_folders.find(event.wd);
    if (folder == m_folders.end())
        return;
    bool const is_root = m_root_watches.contains(event.wd);
    // A folder's own changes are reported by the watch of its parent, except for a root.
    if (event.len == 0 && !is_root)
        return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // A root left its path; which one, its path tells.
        for (auto& root : m_roots)
            follow_root(root);
        return;
    }

    std::string const path = event.len > 0 ? join_path(folder->second, event.name) : folder->second;
    bool const is_folder = (event.mask & IN_ISDIR) && event.len > 0;
    bool const watchable = is_folder && !is_ignored_name(event.name);
    if (event.mask & IN_CREATE) {
        emit("file-created", { path });
        if (watchable)
            (void)watch_tree(path, Scan::NewFolder);
    } else if (event.mask & IN_DELETE) {
        emit("file-deleted", { path });
    } else if (event.mask & IN_MOVED_FROM) {
        emit("file-updated", { path });
        if (is_folder)
            m_departed = Departure { event.cookie, path };
    } else if (event.mask & IN_MOVED_TO) {
        emit("file-updated", { path });
        if (is_folder)
            folder_arrived(path, event.cookie, watchable);
    } else if (event.mask & (IN_MODIFY | IN_ATTRIB)) {
        emit("file-updated", { path });
    } else {
        emit("file-renamed", { path });
    }
}

void FileWatcher::emit(char const* event_type, std::vector<std::string> const& paths) const
{
    if (auto event = make_file_watch_event(event_type, paths))
        m_callback(*event);
}

Result<void> watch_paths(std::vector<std::string> const& paths, AppContext& context)
{
    std::shared_ptr<FileWatcher> watcher = TRY(FileWatcher::create(paths, context.emit_file_watch));
    {
        std::lock_guard lock(context.watcher_state.mutex);
        context.watcher_state.active.swap(watcher);
    }
    // `watcher` now holds the previous one, dropped here outside the lock: stopping it waits
    // for its thread.
    return {};
}

void register_watcher_commands(CommandTable& table)
{
    table.add("watch_paths", { "paths" }, [](CommandArgs& args, AppContext& context) {
        std::vector<std::string> paths = args.text_list("paths");
        if (auto rejected = args.rejection())
            return *rejected;
        return reply_with(watch_paths(paths, context));
    });
}

}
