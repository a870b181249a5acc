/*
 * Checks file watching at three levels: the filter that turns raw paths into an event, a watcher
 * inside the test process, and the watch command run as a child process. Events arrive on their
 * own time, so a test makes a change and waits for its event before it goes on. To show that
 * something was not reported, it makes one more change, the sentinel, and waits for that: delivery
 * is in order, so an unwanted event would have arrived by then. Some tests fill the kernel's event
 * queue or use up the descriptors on purpose, to see how watching recovers.
 */
#include "commands/watcher.h"
#include "support/child_process.h"
#include "support/event_log.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "utils/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>

using namespace quillora;
using namespace quillora::testing;
using namespace std::chrono_literals;

namespace {

bool mentions(std::vector<std::string> const& paths, std::string const& fragment)
{
    return std::any_of(paths.begin(), paths.end(), [&](std::string const& p) { return p.find(fragment) != std::string::npos; });
}

// Listing the folder takes a descriptor of its own, which is counted too. It adds the same one to
// each call, so two counts can still be compared.
std::size_t open_descriptors()
{
    std::size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

}

TEST(FileWatchEvents, IgnoredPathsAreDroppedAndNothingIsLeftMeansNoEvent)
{
    // The stray byte ff is not valid UTF-8 and comes out as the replacement character, bytes ef bf
    // bd. The path in the trash folder is dropped, and the event keeps the rest.
    auto mixed = make_file_watch_event("file-renamed", { "/r/.quillora-trash/x.md", "/r/a.md", "/r/bad\xff.md" });
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->event_type, "file-renamed");
    EXPECT_EQ(mixed->paths, (std::vector<std::string> { "/r/a.md", "/r/bad\xef\xbf\xbd.md" }));
    EXPECT_FALSE(make_file_watch_event("file-created", { "/r/node_modules/x.js", "/r/a.md.quillora.tmp" }));
    EXPECT_FALSE(make_file_watch_event("file-created", {}));
}

TEST(FileWatcher, ReportsEachKindOfChange)
{
    TempFolder root;
    std::string const kept = root.write("kept.md", "k");
    // Declared before the watcher, so it is destroyed after it: the watcher reports into this log
    // until it stops.
    EventLog log;
    auto watcher = watch({ root.path() }, log);

    std::string const made = root.write("made.md", "m");
    ASSERT_TRUE(log.wait_for("file-created", made));
    root.write("kept.md", "changed");
    ASSERT_TRUE(log.wait_for("file-updated", kept));
    std::string const moved = root.child("moved.md");
    // A rename is reported as file-updated for the old and the new name. file-renamed stands for a
    // queue overflow, as the storm tests below show, so it must not turn up here.
    ASSERT_EQ(rename(made.c_str(), moved.c_str()), 0);
    EXPECT_TRUE(log.wait_for("file-updated", made));
    EXPECT_TRUE(log.wait_for("file-updated", moved));
    ASSERT_EQ(unlink(moved.c_str()), 0);
    EXPECT_TRUE(log.wait_for("file-deleted", moved));
    for (auto const& event : log.events())
        EXPECT_NE(event.event_type, "file-renamed");
}

TEST(FileWatcher, IgnoredPlacesAndTempSavesAreNotReported)
{
    TempFolder plain, hidden_parent;
    // The root itself lies below a hidden folder, and paths are judged as a whole, so nothing in
    // it is reported even though it was asked for by name.
    std::string const below_hidden = hidden_parent.make_folder(".config/notes");
    plain.make_folder(".quillora-trash");
    EventLog log;
    auto watcher = watch({ below_hidden, plain.path() }, log);

    hidden_parent.write(".config/notes/a.md", "a");
    plain.write(".quillora-trash/20260623_084005_a.md", "t");
    plain.write("node_modules/pkg/index.js", "x");
    ASSERT_TRUE(atomic_replace_file(plain.child("notes.md"), "saved").ok());
    // One watcher delivers in order: once the save's own path is reported, the changes
    // above have been seen and dropped.
    ASSERT_TRUE(log.wait_for("file-updated", plain.child("notes.md")));
    std::string const sentinel = plain.write("sentinel.md", "s");
    ASSERT_TRUE(log.wait_for("file-created", sentinel));

    auto const paths = log.paths();
    EXPECT_FALSE(mentions(paths, ".config"));
    EXPECT_FALSE(mentions(paths, ".quillora-trash"));
    EXPECT_FALSE(mentions(paths, ".quillora.tmp"));
    EXPECT_FALSE(mentions(paths, "node_modules"));
}

TEST(FileWatcher, FoldersMadeAtOnceAreWatchedAndTheirFilesReported)
{
    TempFolder root;
    EventLog log;
    auto watcher = watch({ root.path() }, log);

    // An inotify watch covers a single folder. By the time "a" is watched, b and c may already
    // exist, and no event will tell of them; the watcher has to look through a new folder itself
    // and report what it finds.
    std::filesystem::create_directories(root.child("a/b/c"));
    std::vector<std::string> expected { root.child("a"), root.child("a/b"), root.child("a/b/c") };
    for (int i = 0; i < 5; ++i)
        expected.push_back(root.write("a/b/c/f" + std::to_string(i) + ".md", "x"));
    for (auto const& path : expected)
        EXPECT_TRUE(log.wait_for("file-created", path)) << path;

    // The new folders are watched from now on, and a folder moved within the root too.
    std::string const later = root.write("a/b/c/later.md", "y");
    EXPECT_TRUE(log.wait_for("file-created", later));
    ASSERT_EQ(rename(root.child("a/b").c_str(), root.child("moved").c_str()), 0);
    std::string const after_move = root.write("moved/c/after.md", "z");
    EXPECT_TRUE(log.wait_for("file-created", after_move));
    // A move within the root reports its two halves, not the folder's contents as new.
    EXPECT_TRUE(log.wait_for("file-updated", root.child("moved")));
    EXPECT_FALSE(log.saw("file-created", root.child("moved/c/f0.md")));
}

TEST(FileWatcher, AStormOfCreationsLosesNothingOrReportsOneOverflow)
{
    TempFolder root;
    EventLog log;
    auto watcher = watch({ root.path() }, log);
    constexpr int count = 4000;
    std::vector<std::string> made;
    for (int i = 0; i < count; ++i) {
        made.push_back(root.child("storm-" + std::to_string(i) + ".md"));
        int fd = open(made.back().c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    ASSERT_TRUE(log.wait_for_count("file-created", made.size(), "file-renamed", root.path()));
    // After an overflow there is no telling which creations were lost, so the files are checked
    // one by one only when none was reported.
    if (log.saw("file-renamed", root.path()))
        return;
    for (auto const& path : made)
        ASSERT_TRUE(log.saw("file-created", path)) << path;
}

TEST(FileWatcher, AnOverflowIsReportedOnceWithTheRootsAndNewFoldersAreStillWatched)
{
    TempFolder root, hidden_parent;
    // A root below a hidden folder is dropped from the overflow event's paths like other ignored
    // paths, so the event is expected to name only the other root.
    std::string const hidden_root = hidden_parent.make_folder(".hidden/root");
    std::size_t queue_limit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;

    // The first event holds the watcher thread until the kernel's queue has overflowed.
    EventLog log;
    std::promise<void> release;
    // A shared future can be waited on again for each event, and after the release it returns at
    // once. The callback holds references to it and to logged, so both are declared before the
    // watcher and outlive it.
    std::shared_future<void> released = release.get_future().share();
    auto logged = log.callback();
    auto watcher = FileWatcher::create({ root.path(), hidden_root }, [&](FileWatchEvent const& event) {
        released.wait();
        logged(event);
    });
    ASSERT_TRUE(watcher.ok()) << watcher.error().message;

    std::string const first = root.write("first.md", "1");
    std::string const second = root.write("second.md", "2");
    // Alternating files, so that the kernel cannot merge repeated events; beyond the limit
    // by more than one read's worth, which the watcher may have taken before it blocked.
    int fds[2] = { open(first.c_str(), O_WRONLY | O_APPEND), open(second.c_str(), O_WRONLY | O_APPEND) };
    // With a limit of 16384 this makes 24576 writes.
    for (std::size_t i = 0; i < queue_limit + 8192; ++i)
        ASSERT_EQ(write(fds[i % 2], "x", 1), 1);
    close(fds[0]);
    close(fds[1]);
    // Made while the queue is full, so its own creation event is lost. Only a scan after the
    // overflow can find the folder and watch it, which late.md then proves.
    root.make_folder("made-while-full");
    release.set_value();

    ASSERT_TRUE(log.wait_for("file-renamed", root.path()));
    std::string const late = root.write("made-while-full/late.md", "l");
    ASSERT_TRUE(log.wait_for("file-created", late));
    std::size_t overflows = 0;
    for (auto const& event : log.events()) {
        if (event.event_type == "file-renamed") {
            ++overflows;
            EXPECT_EQ(event.paths, std::vector<std::string> { root.path() });
        }
    }
    EXPECT_EQ(overflows, 1u);
}

TEST(WatchPaths, ReplacesTheWholeSetAndSkipsMissingPaths)
{
    TempFolder first, second;
    EventLog log;
    AppContext context;
    context.emit_file_watch = log.callback();
    ASSERT_TRUE(watch_paths({ first.path(), first.child("missing"), second.path() }, context).ok());
    std::string const before = second.write("before.md", "b");
    ASSERT_TRUE(log.wait_for("file-created", before));

    ASSERT_TRUE(watch_paths({ first.path() }, context).ok());
    second.write("after.md", "a");
    std::string const sentinel = first.write("sentinel.md", "s");
    ASSERT_TRUE(log.wait_for("file-created", sentinel));
    EXPECT_FALSE(mentions(log.paths(), "after.md"));

    // An empty list still succeeds and leaves a watcher in place, one with nothing to watch.
    ASSERT_TRUE(watch_paths({}, context).ok());
    std::lock_guard lock(context.watcher_state.mutex);
    EXPECT_TRUE(context.watcher_state.active);
}

TEST(WatchPaths, AFailureKeepsTheOldWatcher)
{
    TempFolder root;
    EventLog log;
    AppContext context;
    context.emit_file_watch = log.callback();
    ASSERT_TRUE(watch_paths({ root.path() }, context).ok());

    // No descriptor left for a new notifier: the lowest free number is the limit.
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old_limit), 0);
    // dup gives the lowest free descriptor number, and the limit is one above the highest number
    // allowed. If dup gives 9, a limit of 9 still allows 0 to 8: descriptors already open go on
    // working and the next new one fails.
    int const lowest_free = dup(0);
    ASSERT_GE(lowest_free, 0);
    close(lowest_free);
    struct rlimit tight = old_limit;
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    auto failed = watch_paths({ root.path() }, context);
    // Put back before the result is judged: a failing ASSERT would otherwise leave the tight limit
    // in force for the rest of the process, and the write below needs a descriptor too.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old_limit), 0);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "Too many open files (os error 24)");

    // The old watcher still reports, so a new one has to be created in full before the old is let
    // go.
    std::string const still = root.write("still.md", "s");
    EXPECT_TRUE(log.wait_for("file-created", still));
}

TEST(WatchPaths, ReplacingWatchersAThousandTimesLeaksNoDescriptor)
{
    TempFolder root;
    root.make_folder("a/b");
    AppContext context;
    context.emit_file_watch = [](FileWatchEvent const&) { };
    std::size_t const before = open_descriptors();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(watch_paths({ root.path() }, context).ok()) << i;
    {
        // The last watcher is still active after the loop and has descriptors of its own. It must
        // go before the count can match the one taken with no watcher.
        std::lock_guard lock(context.watcher_state.mutex);
        context.watcher_state.active.reset();
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST(WatchCommand, PrintsEachEventAsOneJsonLineUntilStopped)
{
    TempFolder root;
    root.make_folder(".quillora-trash");
    ChildProcess watcher({ QUILLORA_BINARY, "watch", root.path(), root.child("missing") });
    // The missing path is counted in this line all the same. Waiting for it matters, because a
    // change made before the watch is set up could go unreported.
    auto ready = watcher.next_err_line(event_deadline);
    ASSERT_TRUE(ready);
    EXPECT_EQ(*ready, "watching 2 paths; press Ctrl+C to stop");

    // Written before made.md, so if it were reported it would be the first line read.
    root.write(".quillora-trash/hidden.md", "h");
    std::string const made = root.write("made.md", "m");
    auto line = watcher.next_out_line(event_deadline);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, R"({"eventType":"file-created","paths":[")" + made + R"("]})");
    EXPECT_EQ(watcher.stop(SIGTERM), 0);
}

TEST(WatchCommand, NeedsAtLeastOnePath)
{
    auto result = run_process({ QUILLORA_BINARY, "watch" });
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "usage: quillora watch PATH...\n");
}

namespace {

// Reads the lines of `quillora watch` until one equals `wanted`; all lines read, the wanted one
// last, or nothing when it never came.
std::optional<std::vector<std::string>> lines_until(ChildProcess& watcher, std::string const& wanted)
{
    std::vector<std::string> lines;
    // The deadline starts anew for each line. Lines read here are gone from the child's output, so
    // a later call sees only what came after them.
    while (auto line = watcher.next_out_line(event_deadline)) {
        lines.push_back(*line);
        if (*line == wanted)
            return lines;
    }
    return std::nullopt;
}

std::string event_line(char const* type, std::string const& path)
{
    return dump_compact(to_json(FileWatchEvent { type, { path } }));
}

struct RootDeparture {
    char const* name;
    std::function<void(std::string const& root, std::string const& elsewhere)> leave;
};

}

TEST(WatchCommand, ARootThatLeavesIsReportedOnceAndWatchedAgainWhenItsPathReturns)
{
    RootDeparture const cases[] = {
        { "moved", [](std::string const& root, std::string const& elsewhere) { ASSERT_EQ(rename(root.c_str(), elsewhere.c_str()), 0); } },
        { "removed", [](std::string const& root, std::string const&) { std::filesystem::remove_all(root); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder ws;
        std::string const root = ws.make_folder("w");
        std::string const elsewhere = ws.child("w2");
        ws.write("w/a.md", "a");
        // A second root that stays, so that a sentinel can still be seen after the first has left.
        std::string const other = ws.make_folder("other");
        ChildProcess watcher({ QUILLORA_BINARY, "watch", root, other });
        ASSERT_TRUE(watcher.next_err_line(event_deadline));

        c.leave(root, elsewhere);
        ASSERT_TRUE(lines_until(watcher, event_line("file-deleted", root)));
        // Whatever happens to the folder at its new place is not reported under the old name:
        // once the later change in the other root is seen, any report of these would have been.
        if (exists(elsewhere))
            ws.write("w2/late.md", "l");
        std::string const sentinel = ws.write("other/first.md", "s");
        auto before_sentinel = lines_until(watcher, event_line("file-created", sentinel));
        ASSERT_TRUE(before_sentinel);
        // root ends in /w, so this search also finds /w2: neither the old name nor the new one may
        // appear. The sentinel lies under /other and does not match.
        for (auto const& line : *before_sentinel)
            EXPECT_EQ(line.find(root), std::string::npos) << line;

        // A folder made at the root's path is the root again, what is put in it reported.
        ws.make_folder("w");
        ASSERT_TRUE(lines_until(watcher, event_line("file-created", root)));
        std::string const fresh = ws.write("w/fresh.md", "f");
        ASSERT_TRUE(lines_until(watcher, event_line("file-created", fresh)));

        // The folder that left is no concern of the watch any more, even when it goes for good.
        std::filesystem::remove_all(elsewhere);
        std::string const last = ws.write("other/last.md", "s");
        auto before_last = lines_until(watcher, event_line("file-created", last));
        ASSERT_TRUE(before_last);
        // In the removed case elsewhere never existed, and remove_all does nothing. In the moved
        // case the old folder is now gone for good, which must not be taken for another departure
        // of root, since a new folder stands at that path.
        for (auto const& line : *before_last) {
            EXPECT_EQ(line.find(elsewhere), std::string::npos) << line;
            EXPECT_NE(line, event_line("file-deleted", root));
        }
        EXPECT_EQ(watcher.stop(SIGTERM), 0);
    }
}

TEST(WatchCommand, ARootInsideAnotherThatLeavesStaysWatchedByTheOuterOneUnderItsNewName)
{
    TempFolder ws;
    std::string const inner = ws.make_folder("w");
    ws.write("w/sub/a.md", "a");
    ChildProcess watcher({ QUILLORA_BINARY, "watch", ws.path(), inner });
    ASSERT_TRUE(watcher.next_err_line(event_deadline));

    ASSERT_EQ(rename(inner.c_str(), ws.child("w2").c_str()), 0);
    // inner is reported as deleted although the folder is still below the outer root: only its
    // path has gone.
    ASSERT_TRUE(lines_until(watcher, event_line("file-deleted", inner)));
    std::string const late = ws.write("w2/sub/late.md", "l");
    auto lines = lines_until(watcher, event_line("file-created", late));
    ASSERT_TRUE(lines);
    // The slash is needed: without it inner, ending in /w, would also match /w2, where late.md is
    // rightly reported.
    for (auto const& line : *lines)
        EXPECT_EQ(line.find(inner + "/"), std::string::npos) << line;
    EXPECT_EQ(watcher.stop(SIGTERM), 0);
}
