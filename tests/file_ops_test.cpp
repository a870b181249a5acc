/*
 * Runs the commands that create, rename, move, copy and delete files on throwaway folders, then
 * checks both the answer and what is left on disk. Direct calls return a result whose value or
 * error message is compared; a few cases go through a separate process instead, to check its exit
 * code and printed text. The naming tests set TZ before asking for a date, and the move tests save
 * the root folders to the settings before the first move, because moves are judged against those
 * roots.
 */
#include "commands/config.h"
#include "commands/file_ops.h"
#include "models/json.h"
#include "support/process.h"
#include "support/refusals.h"
#include "support/temp_folder.h"
#include "utils/path_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace quillora;
using namespace quillora::testing;

namespace {

// The date name for a zone `offset_hours` east of UTC, worked out from UTC by hand.
std::string date_name_at_offset(int offset_hours)
{
    // Indexed by tm_wday, which counts from 0 for Sunday, so Sunday has to come first.
    static char const* const weekdays[] = { "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六" };
    // Shifting the clock and then reading it as UTC gives the local date without using TZ, so the
    // expected name does not depend on the setting under test. At 20:00 UTC on 31 December, an
    // offset of 14 gives 10:00 on 1 January.
    time_t const shifted = time(nullptr) + offset_hours * 3600;
    struct tm parts {};
    gmtime_r(&shifted, &parts);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The text takes 26 bytes
    // in UTF-8 for a four-digit year, well within the buffer.
    std::snprintf(text, sizeof text, "%04d年%02d月%02d日%s", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
        weekdays[parts.tm_wday]);
    return text;
}

std::string last_name(std::string const& path) { return std::filesystem::path(path).filename().string(); }

}

// One dot anywhere in the name is enough to stop ".md" being added, and the extension is then
// whatever follows the last dot: "plan 1.2 final" stays as it is and reports "2 final". Outer
// spaces are trimmed first, so a name of spaces alone falls back to the default one. "Shout.MD"
// keeps its case on disk while its extension is reported in lower case.
TEST(CreateFile, NamesGetMarkdownOnlyWithoutAnyDot)
{
    TempFolder folder;
    struct Case {
        char const* requested;
        char const* created;
        std::optional<std::string> extension;
    };
    Case const cases[] = {
        { "   ", "新建笔记.md", "md" },
        { "周报", "周报.md", "md" },
        { " list.txt ", "list.txt", "txt" },
        { "plan 1.2 final", "plan 1.2 final", "2 final" },
        { "Shout.MD", "Shout.MD", "md" },
    };
    for (auto const& c : cases) {
        auto node = create_file(folder.path(), c.requested);
        ASSERT_TRUE(node.ok()) << c.requested << ": " << node.error().message;
        std::string const path = folder.child(c.created);
        EXPECT_EQ(node->id, path);
        EXPECT_EQ(node->path, path);
        EXPECT_EQ(node->name, c.created);
        EXPECT_EQ(node->kind, FileTreeKind::File);
        EXPECT_EQ(node->extension, c.extension);
        EXPECT_FALSE(node->children.has_value());
        EXPECT_EQ(node->size, 0u);
        // Compared with the time read back from disk, which works because nothing writes to the
        // file in between.
        EXPECT_EQ(node->updated_at, metadata_times(path).updated);
        EXPECT_EQ(read_bytes(path), "");
    }
}

// "周报" and "周报.md" lead to the same file, so both must collide with the one already there; a
// folder or a link of that name blocks it just as a file does.
TEST(CreateFile, NeverTouchesSomethingAlreadyThere)
{
    TempFolder folder;
    std::string const kept = folder.write("周报.md", "keep me");
    // The link points at nothing, so a check that follows links would find the name free and the
    // creation would then make elsewhere.md.
    ASSERT_EQ(symlink("elsewhere.md", folder.child("link.md").c_str()), 0);
    folder.make_folder("dir.md");
    for (auto name : { "周报", "周报.md", "link.md", "dir.md" }) {
        auto again = create_file(folder.path(), name);
        ASSERT_FALSE(again.ok()) << name;
        EXPECT_EQ(again.error().message, "同名文件已存在");
    }
    EXPECT_EQ(read_bytes(kept), "keep me");
    EXPECT_FALSE(exists(folder.child("elsewhere.md")));
    // A missing parent folder is not created; the system's own error text comes back.
    EXPECT_EQ(create_file(folder.child("missing"), "a").error().message, "No such file or directory (os error 2)");
}

TEST(CreateUniqueMarkdownFile, TakesTheLocalDateAndTheFirstFreeNumber)
{
    TempFolder folder;
    // POSIX zone strings count westward, so "-14" means 14 hours east of UTC, matching the offset
    // passed to the helper below.
    ScopedEnv zone("TZ", "XEST-14");
    tzset();
    std::string const date = date_name_at_offset(14);
    // The two offsets lie 26 hours apart, more than a day, so their dates differ at any moment.
    // This confirms that the expected name really depends on the zone.
    ASSERT_NE(date, date_name_at_offset(-12));

    auto first = create_unique_markdown_file(folder.path());
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->name, date + ".md");
    EXPECT_EQ(first->extension, "md");

    folder.make_folder(date + "-1"); // a folder of the bare name takes the number as well
    // The plain date is taken by the first file and number 1 by the folder, so the search has to
    // go on to 2.
    auto second = create_unique_markdown_file(folder.path());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->name, date + "-2.md");
    EXPECT_EQ(last_name(second->path), date + "-2.md");
}

// A plain file given as the parent is refused with the same message as a folder that does not
// exist.
TEST(CreateUniqueMarkdownFile, FailsForAMissingFolderOrWhenEveryNameIsTaken)
{
    TempFolder folder;
    std::string const file = folder.write("plain.md", "");
    EXPECT_EQ(create_unique_markdown_file(folder.child("gone")).error().message, "目标文件夹不存在");
    EXPECT_EQ(create_unique_markdown_file(file).error().message, "目标文件夹不存在");

    ScopedEnv zone("TZ", "UTC0");
    tzset();
    std::string const date = date_name_at_offset(0);
    std::string const full = folder.make_folder("full");
    folder.write("full/" + date + ".md", "");
    // Fills the numbers 1 to 9999 with bare names that lack ".md". A bare name is enough to use up
    // its number, so with the plain date taken too, no candidate is left.
    for (int counter = 1; counter <= 9999; ++counter)
        folder.write("full/" + date + "-" + std::to_string(counter), "");
    EXPECT_EQ(create_unique_markdown_file(full).error().message, "无法生成可用的新建文件名");
}

TEST(RenamePath, ChecksComeInTheirOrder)
{
    TempFolder folder;
    std::string const note = folder.write("note.md", "n");
    std::string const hidden = folder.write(".hidden.md", "h");
    folder.write("taken.md", "t");
    struct Case {
        std::string old_path;
        char const* new_name;
        char const* message;
    };
    // Many rows break more than one rule, and the message shows which check ran first. The missing
    // gone.md with a blank name is refused for the name, so names are checked before the disk is.
    // The last row shows that renaming a file to its own name counts as a clash.
    Case const cases[] = {
        { folder.child("gone.md"), "  ", "新名称不能为空" },
        { folder.child("gone.md"), " .. ", "新名称不能为 . 或 .." },
        { folder.child("gone.md"), "a/b.md", "新名称不能包含路径分隔符" },
        { folder.child("gone.md"), "a\\b.md", "新名称不能包含路径分隔符" },
        { folder.child("gone.md"), "x.md", "要重命名的文件或文件夹不存在" },
        { hidden, "x.md", "该路径不允许重命名" },
        { note, ".hidden2.md", "目标名称不允许使用" },
        { note, "node_modules", "目标名称不允许使用" },
        { note, "x.md.quillora.tmp", "目标名称不允许使用" },
        { note, "taken.md", "目标名称已存在" },
        { note, "note.md", "目标名称已存在" },
    };
    for (auto const& c : cases) {
        auto renamed = rename_path(c.old_path, c.new_name);
        ASSERT_FALSE(renamed.ok()) << c.new_name;
        EXPECT_EQ(renamed.error().message, c.message) << c.new_name;
    }
    EXPECT_EQ(read_bytes(folder.child("taken.md")), "t");
}

TEST(RenamePath, RenamesFilesAndFoldersInPlace)
{
    TempFolder folder;
    std::string const note = folder.write("note.md", "n");
    folder.write("dir/inner.md", "i");
    auto renamed = rename_path(note, "  new.md ");
    ASSERT_TRUE(renamed.ok()) << renamed.error().message;
    EXPECT_EQ(*renamed, folder.child("new.md"));
    EXPECT_EQ(read_bytes(folder.child("new.md")), "n");
    EXPECT_FALSE(exists(note));

    // Over the process the new path is printed as a JSON string, in quotes and with a line end,
    // and the Chinese name is not escaped.
    auto answer = quillora_call("rename_path",
        dump_compact(Json { { "oldPath", folder.child("dir") }, { "newName", "目录" } }));
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    EXPECT_EQ(answer.out, "\"" + folder.child("目录") + "\"\n");
    EXPECT_EQ(read_bytes(folder.child("目录/inner.md")), "i");
}

namespace {

// Two roots and a folder outside both, with the settings naming the roots and `pins`.
class MoveWorkspace : public ::testing::Test {
protected:
    // Declared first because the members below are initialised from it in order of declaration; it
    // is also destroyed last.
    TempFolder home;
    ScopedEnv config_home { "XDG_CONFIG_HOME", home.child("config") };
    std::string const one = home.make_folder("one");
    std::string const two = home.make_folder("two");
    std::string const outside = home.make_folder("outside");

    // Hands a child process the same settings folder that this process uses, so both read and
    // write one configuration.
    std::vector<std::string> env() const { return { "XDG_CONFIG_HOME=" + home.child("config") }; }

    // Must return void because ASSERT_TRUE returns from the function it stands in. A failure here
    // is recorded but does not stop the calling test.
    void save_roots(std::vector<std::string> const& roots, std::vector<std::string> pins = {}) const
    {
        AppConfig config;
        for (auto const& root : roots)
            config.root_folders.push_back(RootFolderPayload { root, last_name(root), root, 0, {}, {}, {}, {} });
        config.pinned_file_paths = std::move(pins);
        ASSERT_TRUE(save_app_config(config).ok());
    }
};

}

TEST_F(MoveWorkspace, RefusesWithoutTouchingAnything)
{
    save_roots({ one, two });
    std::string const note = home.write("one/a.md", "a");
    home.write("one/.hidden.md", "h");
    home.write("one/dir/a.md", "other a");
    home.make_folder("one/dir/sub");
    home.make_folder("one/node_modules");
    home.make_folder("one/.quillora-trash");
    home.write("outside/x.md", "x");
    // The link sits inside the first root but leads out of it. The matching row expects a refusal,
    // so the target is judged by where it really leads and not by its spelling.
    ASSERT_EQ(symlink(outside.c_str(), (one + "/way-out").c_str()), 0);
    struct Case {
        std::string source;
        std::string target;
        char const* message;
    };
    // Each row starts from the same tree, which holds only while all the moves are refused. Note
    // that a root folder itself counts as not being inside a root, and that two different roots
    // are no more acceptable as a pair than a root and an outside folder.
    Case const cases[] = {
        { "one/a.md", one + "/dir", "路径必须是绝对路径" },
        { "", one + "/dir", "路径必须是绝对路径" },
        { note, "", "路径必须是绝对路径" },
        { one + "/gone.md", one + "/dir", "要移动的文件或文件夹不存在" },
        { one + "/.hidden.md", one + "/dir", "该路径不允许移动" },
        { note, one + "/nowhere", "目标文件夹不存在" },
        { note, one + "/dir/a.md", "目标不是文件夹" },
        { outside + "/x.md", one + "/dir", "要移动的项目不在资料夹内" },
        { one, two, "要移动的项目不在资料夹内" },
        { note, two, "只能移动到同一资料夹内的文件夹" },
        { note, outside, "只能移动到同一资料夹内的文件夹" },
        { note, one + "/way-out", "只能移动到同一资料夹内的文件夹" },
        { note, one + "/node_modules", "目标文件夹不允许使用" },
        { note, one + "/.quillora-trash", "目标文件夹不允许使用" },
        { one + "/dir", one + "/dir", "不能把文件夹移动到它自身或它的子文件夹中" },
        { one + "/dir", one + "/dir/sub", "不能把文件夹移动到它自身或它的子文件夹中" },
        { note, one, "已在该文件夹中" },
        { note, one + "/dir", "目标文件夹中已有同名项目" },
    };
    for (auto const& c : cases) {
        auto moved = move_path(c.source, c.target);
        ASSERT_FALSE(moved.ok()) << c.source << " -> " << c.target;
        EXPECT_EQ(moved.error().message, c.message) << c.source << " -> " << c.target;
    }
    EXPECT_EQ(read_bytes(note), "a");
    EXPECT_EQ(read_bytes(one + "/dir/a.md"), "other a");
    EXPECT_EQ(read_bytes(outside + "/x.md"), "x");
    EXPECT_TRUE(exists(one + "/dir/sub"));
}

TEST_F(MoveWorkspace, MovesFilesAndFoldersAndThePinsFollow)
{
    // Its path begins with the same characters as the folder "/dir" that is moved. Comparing pins
    // by text alone would turn it into "/place/dirt.md", so the match has to end at a path
    // separator.
    std::string const unrelated = one + "/dirt.md";
    save_roots({ one, two }, { one + "/dir/deep/x.md", one + "/b.md", unrelated, two + "/y.md" });
    home.write("one/dir/deep/x.md", "x");
    home.write("one/b.md", "b");
    home.write("one/dirt.md", "t");
    home.make_folder("one/place");

    auto folder_moved = move_path(one + "/dir", one + "/place");
    ASSERT_TRUE(folder_moved.ok()) << folder_moved.error().message;
    EXPECT_EQ(*folder_moved, one + "/place/dir");
    EXPECT_EQ(read_bytes(one + "/place/dir/deep/x.md"), "x");
    EXPECT_FALSE(exists(one + "/dir"));

    // Depends on the move above, which put the target folder in its place. The child process also
    // rewrites the settings that this process loads next.
    auto answer = quillora_call("move_path", dump_compact(Json { { "sourcePath", one + "/b.md" }, { "targetFolder", one + "/place/dir/deep" } }), env());
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    EXPECT_EQ(answer.out, "\"" + one + "/place/dir/deep/b.md\"\n");
    EXPECT_EQ(read_bytes(one + "/place/dir/deep/b.md"), "b");

    auto config = load_app_config();
    ASSERT_TRUE(config.ok()) << config.error().message;
    // Pins keep their order, a pin deep inside a moved folder is rewritten too, and the pin in the
    // other root stays although no such file was made.
    EXPECT_EQ(config->pinned_file_paths,
        (std::vector<std::string> { one + "/place/dir/deep/x.md", one + "/place/dir/deep/b.md", unrelated, two + "/y.md" }));

    auto refused = quillora_call("move_path", dump_compact(Json { { "sourcePath", unrelated }, { "targetFolder", two } }), env());
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "只能移动到同一资料夹内的文件夹\n");
}

TEST_F(MoveWorkspace, RefusesToCrossFileSystems)
{
    struct stat here {}, there {};
    // Without two different devices the refusal cannot be provoked, so the test is skipped instead
    // of failing.
    if (stat(home.path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system beside the temp folder";
    TempFolder shm("/dev/shm");
    // Taking "/" as the root puts source and target in the same one; otherwise the move would be
    // refused for leaving its root and the file system check would not be reached.
    save_roots({ "/" });
    std::string const note = home.write("one/a.md", "a");
    EXPECT_EQ(move_path(note, shm.path()).error().message, "不能跨文件系统移动");
    EXPECT_EQ(read_bytes(note), "a");
}

TEST(DuplicateFile, CopiesAreNamedWithTheNextFreeNumber)
{
    TempFolder folder;
    std::string const plan = folder.write("Plan.MD", "plan");
    // An unusual mode, so that a copy made with ordinary default permissions would be noticed.
    ASSERT_EQ(chmod(plan.c_str(), 0604), 0);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto copy = duplicate_file(plan);
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        names.push_back(copy->name);
        EXPECT_EQ(copy->path, folder.child(copy->name));
        EXPECT_EQ(copy->extension, "md");
        EXPECT_EQ(copy->size, 4u);
        EXPECT_EQ(read_bytes(copy->path), "plan");
        struct stat info {};
        ASSERT_EQ(stat(copy->path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0604u);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Plan 副本.MD", "Plan 副本 2.MD", "Plan 副本 3.MD" }));
    // The suffix is not recognised in a source name: copying a copy adds it again instead of
    // counting on to the next number.
    EXPECT_EQ(duplicate_file(folder.child("Plan 副本.MD"))->name, "Plan 副本 副本.MD");
    EXPECT_EQ(duplicate_file(folder.write("README", "r"))->name, "README 副本");

    // A dangling link holds its name: the copy never writes through it.
    std::string const a = folder.write("a.md", "a");
    ASSERT_EQ(symlink("elsewhere.md", folder.child("a 副本.md").c_str()), 0);
    EXPECT_EQ(duplicate_file(a)->name, "a 副本 2.md");
    EXPECT_FALSE(exists(folder.child("elsewhere.md")));
}

TEST(DuplicateFile, RefusalsComeInTheirOrder)
{
    TempFolder folder;
    expect_refusals(
        {
            { folder.child("gone.md"), "要复制的文件不存在" },
            { folder.make_folder("dir"), "当前只支持复制文件" },
            { folder.write(".hidden.md", "h"), "该路径不允许复制" },
        },
        duplicate_file);

    std::string const full = folder.write("full/n.md", "n");
    folder.write("full/n 副本.md", "");
    // Starts at 2 because the copy without a number stands for the first; together they use up all
    // the names up to 9999.
    for (int counter = 2; counter <= 9999; ++counter)
        folder.write("full/n 副本 " + std::to_string(counter) + ".md", "");
    EXPECT_EQ(duplicate_file(full).error().message, "无法生成可用的副本文件名");
}

TEST(DeleteEmptyFile, RemovesOnlyFilesOfWhiteSpace)
{
    TempFolder folder;
    struct Case {
        std::string path;
        bool deleted;
    };
    // White space includes the ideographic space U+3000 as well as line breaks and tabs. A file
    // that is already gone gives false and not an error.
    Case const cases[] = {
        { folder.write("breaks.md", "\n\r\n\t \u3000"), true },
        { folder.write("empty.md", ""), true },
        { folder.write("letter.md", "\n a"), false },
        { folder.child("gone.md"), false },
    };
    for (auto const& c : cases) {
        auto result = delete_empty_file_if_exists(c.path);
        ASSERT_TRUE(result.ok()) << c.path << ": " << result.error().message;
        EXPECT_EQ(*result, c.deleted) << c.path;
    }
    EXPECT_FALSE(exists(folder.child("breaks.md")));
    EXPECT_EQ(read_bytes(folder.child("letter.md")), "\n a");

    // The hidden file is empty and would qualify by content, so its refusal comes from the path.
    // The byte FF can never occur in UTF-8, so that file cannot be judged blank and has to stay.
    std::vector<Refusal> const refusals {
        { folder.make_folder("dir"), "只能清理空文件，不能删除文件夹" },
        { folder.write(".hidden.md", ""), "该路径不允许删除" },
        { folder.write("bad.md", " \xFF"), "stream did not contain valid UTF-8" },
    };
    expect_refusals(refusals, delete_empty_file_if_exists);
    for (auto const& refusal : refusals)
        EXPECT_TRUE(exists(refusal.path));

    // Nothing to delete is still a success for the process: exit code 0, with the answer printed
    // as false.
    auto answer = quillora_call("delete_empty_file_if_exists", dump_compact(Json { { "path", folder.child("gone.md") } }));
    EXPECT_EQ(answer.exit_code, 0);
    EXPECT_EQ(answer.out, "false\n");
}
