// A process killed at any moment of a save leaves the file holding one whole version: the
// old or the new, never a mixture, a truncation or nothing.
#include "commands/config.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <csignal>
#include <functional>
#include <random>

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
        check(kill_number);
        if (::testing::Test::HasFailure())
            break;
    }
    counts.saves = counters->finished.load();
    munmap(shared, sizeof(SaveCounters));
    return counts;
}

void report(char const* what, CrashLoopCounts const& counts)
{
    std::printf("%s: %d kills, %d of them during a save, %ld saves completed\n", what, kills,
        counts.kills_during_a_save, counts.saves);
    ::testing::Test::RecordProperty("saves", static_cast<int>(counts.saves));
    ::testing::Test::RecordProperty("kills_during_a_save", counts.kills_during_a_save);
    EXPECT_GT(counts.kills_during_a_save, 0) << "no kill landed inside a save; the loop proved nothing";
}

// Versions of clearly different lengths, so a truncated or mixed file cannot pass for one.
std::vector<std::string> versions_of(std::function<std::string(std::string const&, std::size_t)> const& make)
{
    return { make("first", 200), make("second", 16 * 1024), make("third", 64 * 1024) };
}

std::string filler(std::string const& tag, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += tag + " 第" + std::to_string(text.size()) + "段。\n";
    return text;
}

}

TEST(CrashConsistency, KilledSettingsSavesLeaveOneWholeVersion)
{
    TempFolder home(fast_temp_base());
    ScopedEnv config_home("XDG_CONFIG_HOME", home.child("config"));
    std::vector<AppConfig> configs;
    std::vector<std::string> texts;
    for (auto const& notes : versions_of(filler)) {
        AppConfig config;
        config.custom_editor_layout = Json { { "notes", notes } };
        configs.push_back(config);
        texts.push_back(dump_pretty(to_json(config)));
    }
    ASSERT_TRUE(save_app_config(configs[0]).ok());
    auto const path = config_path();
    ASSERT_TRUE(path.ok());
    std::string const file = *path;
    std::string const relative = file.substr(home.path().size() + 1);

    auto counts = crash_loop([&](long version) { return save_app_config(configs[version % 3]).ok(); },
        [&](int kill_number) {
            std::string const bytes = read_bytes(file);
            EXPECT_TRUE(std::find(texts.begin(), texts.end(), bytes) != texts.end())
                << "after kill " << kill_number << " the settings file holds " << bytes.size() << " bytes of no version";
            // A killed save may leave its temp file (hidden, and reused by the next save); nothing else.
            for (auto const& [name, state] : snapshot_tree(home.path()))
                EXPECT_TRUE(name == relative || name == relative + ".quillora.tmp") << name;
        });
    report("settings file", counts);
    auto loaded = load_app_config();
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
}
