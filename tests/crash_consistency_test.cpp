// A process killed at any moment of a save leaves the file holding one whole version: the
// old or the new, never a mixture, a truncation or nothing.
#include "commands/config.h"
#include "commands/text_files.h"
#include "commands/trash.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "utils/trash_utils.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <csignal>
#include <functional>
#include <random>
#include <set>

using namespace quillora;
using namespace quillora::testing;

namespace {

constexpr int kills = 300;

// A process inside fsync cannot die until the disk has answered, which makes each kill cost
// a disk flush. What a killed process leaves is in the page cache whatever the disk does, so
// a memory-backed folder proves the same in seconds.
std::string fast_temp_base()
{
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path().string();
}

// Shared with the child, which counts its saves as it makes them.
struct SaveCounters {
    std::atomic<long> started;
    std::atomic<long> finished;
};

struct CrashLoopCounts {
    int kills { 0 };
    long saves { 0 };
    int kills_during_a_save { 0 };
};

// Forks a child that saves version after version (each save reporting failure is a fault in
// itself) and kills it after a random pause, `kills` times; `check` looks at the file after
// each kill.
CrashLoopCounts crash_loop(std::function<bool(long)> const& save, std::function<void(int kill)> const& check)
{
    void* shared = mmap(nullptr, sizeof(SaveCounters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    auto* counters = new (shared) SaveCounters {};
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    // Pauses around the length of a few saves, so kills land before, inside and between them.
    std::uniform_int_distribution<int> pause_us(0, 8000);
    CrashLoopCounts counts;
    for (int kill_number = 0; kill_number < kills; ++kill_number) {
        long const first = counters->finished.load();
        pid_t child = fork();
        if (child == 0) {
            for (long version = first;; ++version) {
                counters->started.store(version + 1);
                if (!save(version))
                    _exit(1);
                counters->finished.store(version + 1);
            }
        }
        usleep(static_cast<useconds_t>(pause_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: a save failed";
        if (counters->started.load() != counters->finished.load())
            ++counts.kills_during_a_save;
        ++counts.kills;
        check(kill_number);
        if (::testing::Test::HasFailure())
            break;
    }
    counts.saves = counters->finished.load();
    munmap(shared, sizeof(SaveCounters));
    return counts;
}

void report(char const* what, CrashLoopCounts const& counts, char const* step = "save")
{
    std::printf("%s: %d kills, %d of them during a %s, %ld %ss completed\n", what, counts.kills,
        counts.kills_during_a_save, step, counts.saves, step);
    ::testing::Test::RecordProperty("saves", static_cast<int>(counts.saves));
    ::testing::Test::RecordProperty("kills_during_a_save", counts.kills_during_a_save);
    EXPECT_GT(counts.kills_during_a_save, 0) << "no kill landed inside a save; the loop proved nothing";
}

// Three texts of clearly different lengths, so a truncated or mixed file cannot pass for one.
std::vector<std::string> three_versions()
{
    std::vector<std::string> versions;
    for (auto [tag, length] : { std::pair { "first", 200 }, { "second", 16 * 1024 }, { "third", 64 * 1024 } }) {
        std::string text;
        while (text.size() < static_cast<std::size_t>(length))
            text += std::string(tag) + " 第" + std::to_string(text.size()) + "段。\n";
        versions.push_back(text);
    }
    return versions;
}

// "a.md.<16 hex digits>.quillora.tmp" for "a.md".
bool is_temp_name_of(std::string const& name, std::string const& file)
{
    constexpr std::string_view suffix = ".quillora.tmp";
    if (name.size() != file.size() + 1 + 16 + suffix.size() || !name.starts_with(file + ".") || !name.ends_with(suffix))
        return false;
    std::string_view const tag = std::string_view(name).substr(file.size() + 1, 16);
    return std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// After a kill `file` holds one of `versions` whole, and beside it (below `folder`) there are
// only temp files of killed saves: hidden, each under its own name, at most one per kill.
void expect_one_whole_version(std::string const& folder, std::string const& file,
    std::vector<std::string> const& versions, int kill_number)
{
    std::string const bytes = read_bytes(file);
    EXPECT_TRUE(std::find(versions.begin(), versions.end(), bytes) != versions.end())
        << "after kill " << kill_number << " " << file << " holds " << bytes.size() << " bytes of no version";
    std::string const relative = file.substr(folder.size() + 1);
    int temp_files = 0;
    for (auto const& [name, state] : snapshot_tree(folder)) {
        bool const is_temp = is_temp_name_of(name, relative);
        temp_files += is_temp;
        EXPECT_TRUE(name == relative || is_temp) << "left after kill " << kill_number << ": " << name;
    }
    EXPECT_LE(temp_files, kill_number + 1) << "saves that ended left their temp file behind";
}

}

TEST(CrashConsistency, KilledTextSavesLeaveOneWholeVersion)
{
    TempFolder notes(fast_temp_base());
    std::string const file = notes.child("a.md");
    auto const versions = three_versions();
    ASSERT_TRUE(write_text_file(file, versions[0]).ok());

    auto counts = crash_loop([&](long version) { return write_text_file(file, versions[version % 3]).ok(); },
        [&](int kill_number) { expect_one_whole_version(notes.path(), file, versions, kill_number); });
    report("text file", counts);
}

TEST(CrashConsistency, KilledSettingsSavesLeaveOneWholeVersion)
{
    TempFolder home(fast_temp_base());
    ScopedEnv config_home("XDG_CONFIG_HOME", home.child("config"));
    std::vector<AppConfig> configs;
    std::vector<std::string> texts;
    for (auto const& notes : three_versions()) {
        AppConfig config;
        config.custom_editor_layout = Json { { "notes", notes } };
        configs.push_back(config);
        texts.push_back(dump_pretty(to_json(config)));
    }
    ASSERT_TRUE(save_app_config(configs[0]).ok());
    auto const path = config_path();
    ASSERT_TRUE(path.ok());

    auto counts = crash_loop([&](long version) { return save_app_config(configs[version % 3]).ok(); },
        [&](int kill_number) { expect_one_whole_version(home.path(), *path, texts, kill_number); });
    report("settings file", counts);
    auto loaded = load_app_config();
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
}

TEST(CrashConsistency, KilledIndexWritesLeaveOneWholeIndex)
{
    TempFolder root(fast_temp_base());
    std::vector<std::vector<DeletedFile>> versions;
    std::vector<std::string> texts;
    for (std::size_t count : { 1, 40, 150 }) {
        std::vector<DeletedFile> items;
        for (std::size_t i = 0; i < count; ++i) {
            DeletedFile item;
            item.id = "trash_" + std::to_string(count) + "_" + std::to_string(i);
            item.name = "笔记 " + std::to_string(i) + ".md";
            item.original_path = root.child(item.name);
            item.trash_path = root.child(".quillora-trash/20260623_084005_" + item.name);
            item.deleted_at = "2026-06-23T08:40:05+00:00";
            items.push_back(item);
        }
        versions.push_back(items);
        texts.push_back(dump_pretty(to_json(TrashIndex { items })));
    }
    ASSERT_TRUE(write_trash_index(root.path(), versions[0]).ok());

    auto counts = crash_loop([&](long version) { return write_trash_index(root.path(), versions[version % 3]).ok(); },
        [&](int kill_number) { expect_one_whole_version(root.path(), trash_index_path(root.path()), texts, kill_number); });
    report("trash index", counts);
}

// Moving a note to Recently Deleted and back, killed at any moment: the note is never lost nor
// doubled, the index always reads, and the note is never hidden in the trash folder without a
// record. A kill between a restore's move and its index write leaves a record whose item is
// back in place, which a permanent delete cleans up; those are counted.
TEST(CrashConsistency, KilledMovesToAndFromTheTrashNeverLoseTheNote)
{
    TempFolder root(fast_temp_base());
    std::string const note = root.write("notes/a.md", "# 要保留的笔记\n");
    auto first_record_of_note = [&]() -> std::optional<DeletedFile> {
        auto index = read_trash_index(root.path());
        if (!index)
            return std::nullopt;
        for (auto const& item : index->items) {
            if (item.original_path == note)
                return item;
        }
        return std::nullopt;
    };

    std::set<std::string> stale_records;
    auto counts = crash_loop(
        [&](long) {
            if (exists(note))
                return move_to_recently_deleted(note, root.path()).ok();
            auto record = first_record_of_note();
            return record && restore_deleted_file(record->id, root.path()).ok();
        },
        [&](int kill_number) {
            auto index = read_trash_index(root.path());
            ASSERT_TRUE(index.ok()) << "after kill " << kill_number << ": " << index.error().message;
            std::vector<std::string> copies;
            for (auto const& [name, state] : snapshot_tree(root.path())) {
                if (state.bytes == "# 要保留的笔记\n")
                    copies.push_back(root.child(name));
            }
            ASSERT_EQ(copies.size(), 1u) << "after kill " << kill_number << " the note is in " << copies.size() << " places";
            bool const recorded = std::any_of(index->items.begin(), index->items.end(),
                [&](DeletedFile const& item) { return item.trash_path == copies[0]; });
            EXPECT_TRUE(copies[0] == note || recorded) << "after kill " << kill_number << " " << copies[0] << " has no record";
            for (auto const& item : index->items) {
                if (item.trash_path != copies[0])
                    stale_records.insert(item.id);
            }
        });
    report("moves to and from the trash", counts, "move");
    std::printf("  records left whose item was in place: %zu\n", stale_records.size());
}

// Two processes saving one note at once: each save has its own temp file, so every save
// succeeds, a reader only ever sees a whole version, and nothing is left beside the note.
TEST(ConcurrentSaves, TwoProcessesSavingOneNoteLeaveOneWholeVersionAndNoTempFile)
{
    constexpr int saves_each = 200;
    TempFolder notes(fast_temp_base());
    std::string const file = notes.child("a.md");
    auto const versions = three_versions();
    ASSERT_TRUE(write_text_file(file, versions[0]).ok());

    std::vector<pid_t> savers;
    for (std::size_t version : { 1, 2 }) {
        pid_t child = fork();
        if (child == 0) {
            for (int save = 0; save < saves_each; ++save) {
                if (!write_text_file(file, versions[version]).ok())
                    _exit(1);
            }
            _exit(0);
        }
        savers.push_back(child);
    }
    int reads = 0;
    std::size_t finished = 0;
    while (finished < savers.size()) {
        std::string const bytes = read_bytes(file);
        EXPECT_TRUE(std::find(versions.begin(), versions.end(), bytes) != versions.end())
            << "read " << reads << " saw " << bytes.size() << " bytes of no version";
        ++reads;
        finished = 0;
        for (pid_t& saver : savers) {
            int status = 0;
            if (saver > 0 && waitpid(saver, &status, WNOHANG) == saver) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
                saver = -1;
            }
            finished += saver < 0;
        }
    }
    std::string const last = read_bytes(file);
    EXPECT_TRUE(last == versions[1] || last == versions[2]) << last.size() << " bytes";
    EXPECT_EQ(describe(snapshot_tree(notes.path())), "a.md (" + std::to_string(last.size()) + " bytes)\n");
    std::printf("concurrent saves: %d reads while %d saves ran\n", reads, 2 * saves_each);
}
