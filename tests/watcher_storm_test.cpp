// Storms of changes under a watched root: after each, what the watcher reported accounts for
// every difference a fresh tree scan shows, and nothing it reported as made is unaccounted for.
// After an overflow the answer is a rescan; then every folder made during the storm is
// watched, so later changes inside it are still reported.
#include "commands/tree_scan.h"
#include "support/event_log.h"
#include "support/temp_folder.h"
#include "utils/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace quillora;
using namespace quillora::testing;
using namespace std::chrono_literals;

namespace {

// What the tree scan shows: each folder and viewable file, with what tells a change of it.
using ScanView = std::map<std::string, std::string>;

void add_nodes(std::vector<FileTreeNode> const& nodes, ScanView& view)
{
    for (auto const& node : nodes) {
        view[node.path] = node.kind == FileTreeKind::Directory
            ? "folder"
            : std::to_string(node.size.value_or(0)) + " bytes at " + node.updated_at.value_or("?");
        if (node.children)
            add_nodes(*node.children, view);
    }
}

ScanView scan_view(std::string const& root)
{
    auto nodes = scan_tree(root);
    EXPECT_TRUE(nodes.ok()) << nodes.error().message;
    ScanView view;
    if (nodes)
        add_nodes(*nodes, view);
    return view;
}

void make_file(std::string const& path, std::string const& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// One storm over one watched root: the scan before it, the events during it.
class Storm {
public:
    explicit Storm(std::string root) : m_root(std::move(root)), m_watcher(watch({ m_root }, m_log)), m_before(scan_view(m_root)) { }

    // Waits until everything done so far has been delivered: the kernel queues events in
    // order, so once a file made now is reported, all before it are too. A file made while
    // the queue is still full is lost with the rest, so another is made until one gets through.
    void settle()
    {
        auto const give_up = std::chrono::steady_clock::now() + event_deadline;
        while (std::chrono::steady_clock::now() < give_up) {
            std::string const sentinel = m_root + "/settled-" + std::to_string(m_sentinels++) + ".md";
            make_file(sentinel, "");
            for (int tries = 0; tries < 40; ++tries) {
                if (m_log.saw("file-created", sentinel))
                    return;
                std::this_thread::sleep_for(50ms);
            }
        }
        ADD_FAILURE() << "the watcher never caught up";
    }

    bool overflowed() { return m_log.saw("file-renamed", m_root); }
    EventLog& log() { return m_log; }

    // Every path that a fresh scan shows added, removed or changed was reported, itself or
    // through a folder above it reported as moved or deleted; every path reported as made is
    // there, or was reported gone.
    void expect_accounted()
    {
        ScanView const after = scan_view(m_root);
        std::map<std::string, std::set<std::string>> reported;
        for (auto const& event : m_log.events()) {
            for (auto const& path : event.paths)
                reported[path].insert(event.event_type);
        }
        auto moved_or_deleted_above = [&](std::string path) {
            while (path.size() > m_root.size()) {
                path.erase(path.rfind('/'));
                if (reported.contains(path) && (reported[path].contains("file-updated") || reported[path].contains("file-deleted")))
                    return true;
            }
            return false;
        };
        std::set<std::string> everything;
        for (auto const& [path, state] : m_before)
            everything.insert(path);
        for (auto const& [path, state] : after)
            everything.insert(path);
        for (auto const& path : everything) {
            auto const old_state = m_before.find(path);
            auto const new_state = after.find(path);
            bool const changed = (old_state == m_before.end()) != (new_state == after.end())
                || (old_state != m_before.end() && new_state != after.end() && old_state->second != new_state->second);
            if (changed)
                EXPECT_TRUE(reported.contains(path) || moved_or_deleted_above(path)) << "changed but not reported: " << path;
        }
        for (auto const& [path, types] : reported) {
            EXPECT_TRUE(path.starts_with(m_root + "/")) << "reported outside the root: " << path;
            if (types.contains("file-created") && !after.contains(path))
                EXPECT_TRUE(types.contains("file-deleted") || types.contains("file-updated") || moved_or_deleted_above(path))
                    << "reported as made, but not there: " << path;
        }
    }

private:
    std::string m_root;
    EventLog m_log;
    std::unique_ptr<FileWatcher> m_watcher;
    ScanView m_before;
    int m_sentinels { 0 };
};

// A chain of `depth` folders below `top`, with a note written in each the moment it exists.
std::string deep_tree_with_notes(std::string const& top, int depth)
{
    std::string folder = top;
    for (int level = 0; level < depth; ++level) {
        folder += "/level-" + std::to_string(level);
        std::filesystem::create_directories(folder);
        make_file(folder + "/note.md", "level " + std::to_string(level));
    }
    return folder;
}

}

TEST(WatcherStorm, DeepTreesMadeAtOnceWithTheirNotes)
{
    TempFolder root;
    Storm storm(root.path());
    std::vector<std::thread> makers;
    for (int maker = 0; maker < 2; ++maker) {
        makers.emplace_back([&, maker] {
            for (int tree = maker; tree < 24; tree += 2)
                deep_tree_with_notes(root.child("tree-" + std::to_string(tree)), 12);
        });
    }
    for (auto& maker : makers)
        maker.join();
    storm.settle();
    storm.expect_accounted();
}

TEST(WatcherStorm, FoldersMovedInOutAndWithinTheRoot)
{
    TempFolder root, outside;
    deep_tree_with_notes(root.child("staying"), 4);
    deep_tree_with_notes(root.child("leaving"), 4);
    deep_tree_with_notes(outside.child("incoming"), 4);
    Storm storm(root.path());

    ASSERT_EQ(rename(outside.child("incoming").c_str(), root.child("incoming").c_str()), 0);
    ASSERT_EQ(rename(root.child("leaving").c_str(), outside.child("leaving").c_str()), 0);
    ASSERT_EQ(rename(root.child("staying/level-0/level-1").c_str(), root.child("moved").c_str()), 0);
    ASSERT_EQ(rename(root.child("moved/level-2").c_str(), root.child("staying/level-0/back").c_str()), 0);
    // The watches follow every folder that arrived or moved: notes made in them right away
    // are reported themselves.
    std::vector<std::string> made_after {
        root.child("incoming/level-0/level-1/level-2/level-3/after.md"),
        root.child("moved/after.md"),
        root.child("staying/level-0/back/level-3/after.md"),
    };
    for (auto const& path : made_after)
        make_file(path, "after the move");
    storm.settle();
    storm.expect_accounted();
    for (auto const& path : made_after)
        EXPECT_TRUE(storm.log().saw("file-created", path)) << path;
}

TEST(WatcherStorm, AtomicSavesOverAWatchedNoteAreChangesOfThatNote)
{
    TempFolder root;
    std::string const note = root.write("notes/a.md", "first");
    Storm storm(root.path());
    for (int save = 0; save < 50; ++save)
        ASSERT_TRUE(atomic_replace_file(note, std::string(static_cast<std::size_t>(save * 37 % 500), 'x')).ok());
    storm.settle();
    storm.expect_accounted();
    EXPECT_TRUE(storm.log().saw("file-updated", note));
    // The front end must never take a save for a deletion.
    EXPECT_FALSE(storm.log().saw("file-deleted", note));
}

TEST(WatcherStorm, AnOverflowingStormIsFollowedByARescanThatWatchesEverything)
{
    TempFolder root;
    std::size_t queue_limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(root.write("busy-" + std::to_string(i) + ".md", ""));
    Storm storm(root.path());

    // Two writers, each alternating between its own two notes so that the kernel cannot fold
    // repeated events together, four times the queue's length; folders are made meanwhile.
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2; ++writer) {
        writers.emplace_back([&, writer] {
            int fds[2] = { open(files[writer * 2].c_str(), O_WRONLY | O_APPEND | O_CLOEXEC),
                open(files[writer * 2 + 1].c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) };
            for (std::size_t i = 0; i < queue_limit * 2; ++i)
                (void)!write(fds[i % 2], "x", 1);
            close(fds[0]);
            close(fds[1]);
        });
    }
    std::vector<std::string> deepest;
    for (int tree = 0; tree < 8; ++tree)
        deepest.push_back(deep_tree_with_notes(root.child("burst-" + std::to_string(tree)), 6));
    for (auto& writer : writers)
        writer.join();
    storm.settle();
    std::printf("the kernel's queue (%zu events) %s\n", queue_limit, storm.overflowed() ? "overflowed" : "kept up");
    if (!storm.overflowed())
        storm.expect_accounted();

    // Whatever was lost, every folder made during the storm is watched now.
    for (auto const& folder : deepest) {
        std::string const late = folder + "/late.md";
        make_file(late, "late");
        EXPECT_TRUE(storm.log().wait_for("file-created", late)) << late;
    }
}
