// Every command that reads a file's bytes opens it through one helper: anything but a regular
// file is refused without waiting on it or reading it without end.
#include "models/json.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

using namespace quillora;
using namespace quillora::testing;

namespace {

// Long enough for a start-up under the sanitizers; a FIFO read would wait for ever, and
// /dev/zero read whole would fill the memory first.
constexpr int watchdog_seconds = 60;

// A FIFO no one writes to, a link to an endless device and a folder, each named as a note.
struct OddFiles {
    TempFolder folder;
    OddFiles()
    {
        EXPECT_EQ(mkfifo(folder.child("x.md").c_str(), 0644), 0);
        EXPECT_EQ(symlink("/dev/zero", folder.child("zero.md").c_str()), 0);
        folder.make_folder("folder.md");
        folder.write("note.md", "hello");
    }
};

struct OddRead {
    char const* command;
    char const* file;
    char const* message;
};

}

TEST(ReadingOddFiles, EachReadingCommandRefusesWithItsMessageForWhatIsNotAFile)
{
    OddFiles odd;
    OddRead const cases[] = {
        { "read_text_file", "x.md", "只能读取文件内容" },
        { "read_text_file", "zero.md", "只能读取文件内容" },
        { "read_text_file", "folder.md", "只能读取文件内容" },
        { "read_file_chunk", "x.md", "只能读取文件内容" },
        { "read_file_chunk", "zero.md", "只能读取文件内容" },
        { "read_file_preview", "x.md", "只能读取文件内容" },
        { "read_file_preview", "zero.md", "只能读取文件内容" },
        { "read_file_preview", "folder.md", "只能读取文件内容" },
        { "backup_text_file", "x.md", "要备份的文件不存在" },
        { "backup_text_file", "zero.md", "要备份的文件不存在" },
        { "duplicate_file", "x.md", "当前只支持复制文件" },
        { "duplicate_file", "zero.md", "当前只支持复制文件" },
        { "delete_empty_file_if_exists", "x.md", "只能清理空文件，不能删除文件夹" },
    };
    for (auto const& c : cases) {
        auto answer = quillora_call_within(watchdog_seconds, c.command, dump_compact(Json { { "path", odd.folder.child(c.file) } }));
        EXPECT_EQ(answer.exit_code, 1) << c.command << " " << c.file << ": " << answer.out;
        EXPECT_EQ(answer.err, std::string(c.message) + "\n") << c.command << " " << c.file;
    }
    // Nothing was copied or backed up beside them, and the odd entries are still there.
    std::vector<std::string> entries;
    for (auto const& entry : std::filesystem::directory_iterator(odd.folder.path()))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string> { "folder.md", "note.md", "x.md", "zero.md" }));
}

TEST(ReadingOddFiles, SearchSkipsThemAndAnswersTheRest)
{
    OddFiles odd;
    Json const paths = { odd.folder.child("x.md"), odd.folder.child("zero.md"), odd.folder.child("folder.md"), odd.folder.child("note.md") };
    auto answer = quillora_call_within(watchdog_seconds, "search_workspace", dump_compact(Json { { "filePaths", paths }, { "query", "hello" } }));
    ASSERT_EQ(answer.exit_code, 0) << answer.err;
    auto results = Json::parse(answer.out);
    ASSERT_EQ(results.size(), 1u) << answer.out;
    EXPECT_EQ(results[0]["path"], odd.folder.child("note.md"));
}
