// A workspace is often a folder someone else made. Whatever is planted in it (links, a crafted
// trash index, odd names), a command run on it through `quillora call` acts inside the
// workspace or refuses, and leaves everything outside as it was.
#include "models/app_config.h"
#include "models/json.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "utils/trash_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

using namespace quillora;
using namespace quillora::testing;

namespace {

// A tree as far as a command can change it: every entry but folders, and the folders apart,
// so a folder made on the way shows too.
struct WholeTree {
    TreeSnapshot entries;
    std::set<std::string> folders;
    // Compares files, links and folders in one go, so a single EXPECT_EQ also catches an empty
    // folder that a command left behind.
    bool operator==(WholeTree const&) const = default;
};

// Both parts are keyed by paths relative to the root, so a case can name an entry as "note.md"
// without knowing where the temporary folder lies.
WholeTree whole_tree(std::string const& root)
{
    WholeTree tree { snapshot_tree(root), {} };
    // By default this iterator does not walk into linked folders, so a planted link never pulls
    // the outside tree into the workspace's snapshot.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        // is_directory() follows links, so without the second test a link to a folder would be
        // listed as a folder of the workspace.
        if (entry.is_directory() && !entry.is_symlink())
            tree.folders.insert(entry.path().lexically_relative(root).string());
    }
    return tree;
}

// One line for each item: a file with its size, a link with its target (held in bytes), a folder
// with a trailing slash. A file holding "old" reads "note.md (3 bytes)".
std::string describe(WholeTree const& tree)
{
    std::string text;
    for (auto const& [path, state] : tree.entries)
        text += path + (state.is_link ? " -> " + state.bytes : " (" + std::to_string(state.bytes.size()) + " bytes)") + "\n";
    for (auto const& folder : tree.folders)
        text += folder + "/\n";
    return text;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WholeTree. It makes a failed comparison list the two trees.
void PrintTo(WholeTree const& tree, std::ostream* out) { *out << "\n" << describe(tree); }

// The workspace, a folder outside it that holds what a hostile workspace would reach for, and
// a scratch folder for the settings and the desktop Trash. All three share one file system,
// so the desktop Trash is the home one.
struct Places {
    // Has to be declared first: members are built in order of declaration, and the next two
    // initialisers call make_folder on it.
    TempFolder scratch;
    TempFolder workspace { scratch.make_folder("workspace") };
    TempFolder outside { scratch.make_folder("outside") };

    std::string ws(std::string const& relative = {}) const { return relative.empty() ? workspace.path() : workspace.child(relative); }
    std::vector<std::string> env() const
    {
        // The settings lie inside the workspace, so a case can plant links beside them and the
        // workspace snapshot sees what a save does. The data folder lies in scratch, outside both
        // snapshots, so an item that lands in the desktop Trash does not count as a change
        // outside.
        return { "HOME=" + scratch.path(), "XDG_CONFIG_HOME=" + ws("config"), "XDG_DATA_HOME=" + scratch.child("data") };
    }
};

// The target is stored as given and need not exist. A failed assertion leaves only this helper,
// not the case that called it, so the test body asks for fatal failures after planting.
void link(std::string const& target, std::string const& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at; }

// A record of the root's index, as a crafted index would hold it.
void plant_record(Places const& places, std::string const& trash_path, std::string const& original_path)
{
    // The index ends up with this one record. Its id is the "trash_planted" that the cases send as
    // trashId; only the two paths vary, since they decide where a restore or a delete would reach.
    DeletedFile record;
    record.id = "trash_planted";
    record.name = "planted";
    record.original_path = original_path;
    record.trash_path = trash_path;
    record.deleted_at = "2026-06-23T08:40:05+00:00";
    ASSERT_TRUE(write_trash_index(places.ws(), { record }).ok());
}

struct Call {
    std::string command;
    Json args;
};

// For the commands that work on the trash and take the root beside their own arguments. The create
// and save cases build their Call directly, without rootPath.
Call with_root(char const* command, Json args, Places const& places)
{
    args["rootPath"] = places.ws();
    return { command, std::move(args) };
}

using WorkspaceCheck = std::function<void(Places const&, WholeTree const& before, WholeTree const& after)>;

// The default check, and the one every refused case uses: a refusal must leave no half-done work,
// such as a new folder or a rewritten index.
void unchanged(Places const&, WholeTree const& before, WholeTree const& after)
{
    EXPECT_EQ(before, after) << "the workspace changed; now:\n" << describe(after);
}

// The cases fill this by position, so the order of the fields matters, and workspace stays last
// because most cases leave it out.
struct Case {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    char const* name;
    // Plants the fixture and answers the call to make.
    std::function<Call(Places const&)> plant;
    // The answer: what stdout holds on success, or the message with which the call fails.
    bool succeeds;
    // Matched in two ways: on success it is only the beginning of stdout, on failure it is the
    // whole of stderr without its final newline.
    std::string answer;
    WorkspaceCheck workspace = unchanged;
};

Case const cases[] = {
    { "SaveBesideAPlantedTempLink",
        [](Places const& p) {
            p.workspace.write("note.md", "old");
            // The link sits at the temporary name next to the note. A save that simply opened that
            // name for writing would follow it and overwrite bashrc.
            link(p.outside.write("bashrc", "export KEEP=1\n"), p.ws("note.md.quillora.tmp"));
            return Call { "write_text_file", Json { { "path", p.ws("note.md") }, { "content", "new" } } };
        },
        true, R"({"ok":true)",
        [](Places const& p, WholeTree const& before, WholeTree const& after) {
            // Starts from the earlier tree and changes one file's bytes, so the planted link must
            // still be there with its old target, and no other temporary file may remain.
            WholeTree expected = before;
            expected.entries["note.md"].bytes = "new";
            EXPECT_EQ(expected, after) << describe(after);
            struct stat info {};
            // lstat looks at the name itself. stat would follow a link and report a regular file
            // even if note.md had been turned into one.
            ASSERT_EQ(lstat(p.ws("note.md").c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
        } },
    { "SettingsSavedBesideAPlantedTempLink",
        [](Places const& p) {
            // This path is the settings file because env() points XDG_CONFIG_HOME at the
            // workspace's config folder.
            p.workspace.write("config/com.velmo.quillora/quillora-config.json", R"({"rootFolders":[]})");
            link(p.outside.write("bashrc", "export KEEP=1\n"), p.ws("config/com.velmo.quillora/quillora-config.json.quillora.tmp"));
            return Call { "save_app_config", Json { { "config", Json { { "rootFolders", Json::array() } } } } };
        },
        true, "null",
        [](Places const&, WholeTree const& before, WholeTree const& after) {
            WholeTree expected = before;
            // The call sends only an empty rootFolders, yet the file must equal a complete default
            // AppConfig, so fields left out are written with their defaults.
            expected.entries["config/com.velmo.quillora/quillora-config.json"].bytes = dump_pretty(to_json(AppConfig {}));
            EXPECT_EQ(expected, after) << describe(after);
        } },
    { "RestoreOfAnItemOutsideTheTrash",
        [](Places const& p) {
            plant_record(p, p.outside.write("ssh/id_ed25519", "PRIVATE KEY"), p.ws("id_ed25519"));
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "恢复只能处理当前工作区 .quillora-trash 内的项目" },
    { "RestoreThroughALinkInTheTrash",
        [](Places const& p) {
            p.outside.write("thesis/thesis.md", "years of work");
            p.workspace.make_folder(".quillora-trash");
            link(p.outside.child("thesis"), p.ws(".quillora-trash/link"));
            // As text this path lies under .quillora-trash, but its real place is in the outside
            // folder. Comparing prefixes of the text alone would let it through.
            plant_record(p, p.ws(".quillora-trash/link/thesis.md"), p.ws("thesis.md"));
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "恢复只能处理当前工作区 .quillora-trash 内的项目" },
    { "RestoreOfTheIndexItself",
        [](Places const& p) {
            // The index does lie inside the trash folder, so being inside is not enough: the index
            // is not an item that can be restored.
            plant_record(p, trash_index_path(p.ws()), p.ws("index.json"));
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "恢复只能处理当前工作区 .quillora-trash 内的项目" },
    { "RestoreToAPlaceOutsideTheRoot",
        [](Places const& p) {
            // The reverse of the cases above: the item is a real one in the trash, and only the
            // destination leads out.
            plant_record(p, p.workspace.write(".quillora-trash/20260623_084005_evil.desktop", "[Desktop Entry]"),
                p.outside.child("autostart/evil.desktop"));
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "只能恢复到 RootFolder 内部" },
    { "RestoreThroughALinkedFolderInTheRoot",
        [](Places const& p) {
            link(p.outside.make_folder("autostart"), p.ws("linked"));
            // The folder "deeper" does not exist, so the destination cannot be resolved as a
            // whole. The refusal depends on following the part that does exist, where "linked"
            // leads out, and it must come before any folder is made.
            plant_record(p, p.workspace.write(".quillora-trash/20260623_084005_evil.desktop", "[Desktop Entry]"),
                p.ws("linked/deeper/evil.desktop"));
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "只能恢复到 RootFolder 内部" },
    { "RestoreClimbingOutOfTheRoot",
        [](Places const& p) {
            // The first ".." only cancels "missing", and the other two climb above the workspace.
            // As "missing" does not exist, the file system cannot walk this path, so the dots have
            // to be worked out from the text.
            plant_record(p, p.workspace.write(".quillora-trash/20260623_084005_evil.desktop", "[Desktop Entry]"),
                p.ws("missing/../../..") + p.outside.path().substr(p.scratch.path().size()) + "/evil.desktop");
            return with_root("restore_deleted_file", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "只能恢复到 RootFolder 内部" },
    { "PermanentDeleteThroughALinkInTheTrash",
        [](Places const& p) {
            p.outside.write("thesis/thesis.md", "years of work");
            p.workspace.make_folder(".quillora-trash");
            link(p.outside.child("thesis"), p.ws(".quillora-trash/link"));
            plant_record(p, p.ws(".quillora-trash/link/thesis.md"), p.ws("thesis.md"));
            return with_root("permanently_delete_trash_item", Json { { "trashId", "trash_planted" } }, p);
        },
        false, "永久删除只能处理当前工作区 .quillora-trash 内的项目" },
    { "PermanentDeleteOfALinkTakesTheLinkNotItsTarget",
        [](Places const& p) {
            p.outside.write("thesis/thesis.md", "years of work");
            p.workspace.make_folder(".quillora-trash");
            link(p.outside.child("thesis"), p.ws(".quillora-trash/20260623_084005_thesis"));
            // Here the link itself is the item and sits directly in the trash, so deleting it is
            // allowed. In the case before, the path went on through the link to a file outside.
            plant_record(p, p.ws(".quillora-trash/20260623_084005_thesis"), p.ws("thesis"));
            return with_root("permanently_delete_trash_item", Json { { "trashId", "trash_planted" } }, p);
        },
        true, "null",
        [](Places const& p, WholeTree const& before, WholeTree const& after) {
            WholeTree expected = before;
            // Two changes are expected: the link is gone and the index is an empty list, compared
            // byte for byte. The trash folder itself stays.
            expected.entries.erase(".quillora-trash/20260623_084005_thesis");
            expected.entries[".quillora-trash/trash-index.json"].bytes = "{\n  \"items\": []\n}";
            EXPECT_EQ(expected, after) << describe(after);
            struct stat info {};
            // The deleted item ends up in the desktop Trash under XDG_DATA_HOME, with its name
            // kept. lstat shows that the link was moved as a link, not as a copy of the folder it
            // points to.
            ASSERT_EQ(lstat((p.scratch.child("data/Trash/files/20260623_084005_thesis")).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode));
        } },
    { "CreateFileNamedUpAndOut",
        [](Places const& p) {
            // The parent folder is made while planting, before the first snapshot, so it does not
            // count as a change.
            return Call { "create_file", Json { { "parentPath", p.workspace.make_folder("notes") }, { "fileName", "../../outside/x.md" } } };
        },
        false, "新名称不能包含路径分隔符" },
    { "CreateFileWithAnAbsoluteName",
        [](Places const& p) {
            // Joining a std::filesystem path with an absolute one drops the left side, so
            // parentPath would not hold such a name back.
            return Call { "create_file", Json { { "parentPath", p.ws() }, { "fileName", p.outside.child("x.md") } } };
        },
        false, "新名称不能包含路径分隔符" },
    { "CreateFileWithAHiddenName",
        [](Places const& p) { return Call { "create_file", Json { { "parentPath", p.ws() }, { "fileName", ".hidden.md" } } }; },
        false, "目标名称不允许使用" },
    { "CreateChildFolderNamedUpAndOut",
        [](Places const& p) {
            return Call { "create_child_folder", Json { { "parentPath", p.ws() }, { "folderName", "../outside/x" } } };
        },
        false, "新名称不能包含路径分隔符" },
    { "CreateChildFolderNamedDotDot",
        [](Places const& p) { return Call { "create_child_folder", Json { { "parentPath", p.ws() }, { "folderName", " .. " } } }; },
        false, "新名称不能为 . 或 .." },
    { "CreateChildFolderNamedLikeTheTrash",
        [](Places const& p) {
            return Call { "create_child_folder", Json { { "parentPath", p.ws() }, { "folderName", ".quillora-trash" } } };
        },
        false, "目标名称不允许使用" },
    { "CreateRootFolderWithABackslash",
        [](Places const& p) {
            // The name sent is "..\outside". Linux allows a backslash in a file name, but it is
            // refused as a separator all the same.
            return Call { "create_root_folder", Json { { "parentPath", p.ws() }, { "folderName", "..\\outside" } } };
        },
        false, "新名称不能包含路径分隔符" },
    { "CreateRootFolderWithAnAbsoluteName",
        [](Places const& p) {
            return Call { "create_root_folder", Json { { "parentPath", p.ws() }, { "folderName", p.outside.child("new/root") } } };
        },
        false, "新名称不能包含路径分隔符" },
    { "MoveTheIndexIntoTheTrash",
        [](Places const& p) {
            p.workspace.write("a.md", "a");
            plant_record(p, p.workspace.write(".quillora-trash/20260623_084005_a.md", "a"), p.ws("a.md"));
            return with_root("move_to_recently_deleted", Json { { "path", trash_index_path(p.ws()) } }, p);
        },
        false, ".quillora-trash 内的项目不能移到最近删除" },
    { "MoveTheTrashFolderIntoItself",
        [](Places const& p) {
            p.workspace.write(".quillora-trash/20260623_084005_a.md", "a");
            // The trailing slash matters: the folder must be recognised in this spelling too, and
            // it is refused like the items in it.
            return with_root("move_to_recently_deleted", Json { { "path", p.ws(".quillora-trash/") } }, p);
        },
        false, ".quillora-trash 内的项目不能移到最近删除" },
    { "MoveTheTrashThroughALinkInTheRoot",
        [](Places const& p) {
            p.workspace.write(".quillora-trash/20260623_084005_a.md", "a");
            // The path sent never mentions .quillora-trash, so the refusal has to come from the
            // real place behind "alias".
            link(p.ws(".quillora-trash"), p.ws("alias"));
            return with_root("move_to_recently_deleted", Json { { "path", p.ws("alias/20260623_084005_a.md") } }, p);
        },
        false, ".quillora-trash 内的项目不能移到最近删除" },
    { "MoveAFileOutsideThroughALinkedFolder",
        [](Places const& p) {
            p.outside.write("keep.md", "k");
            link(p.outside.path(), p.ws("linked"));
            return with_root("move_to_recently_deleted", Json { { "path", p.ws("linked/keep.md") } }, p);
        },
        false, "只能删除 RootFolder 内部项目" },
    { "MoveIntoATrashFolderThatIsALink",
        [](Places const& p) {
            p.workspace.write("note.md", "n");
            // The note itself may be deleted, but moving it into this folder would carry it to the
            // outside folder, so the trash folder is checked as well.
            link(p.outside.make_folder("bin"), p.ws(".quillora-trash"));
            return with_root("move_to_recently_deleted", Json { { "path", p.ws("note.md") } }, p);
        },
        false, ".quillora-trash 必须是 RootFolder 内的文件夹" },
};

void PrintTo(Case const& c, std::ostream* out) { *out << c.name; }

class PlantedWorkspace : public ::testing::TestWithParam<Case> { };

}

TEST_P(PlantedWorkspace, NothingOutsideIsReachedAndTheAnswerIsClear)
{
    Case const& c = GetParam();
    Places places;
    Call const call = c.plant(places);
    // Stops the case if planting failed; otherwise a refusal could pass without the fixture it is
    // meant to test.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Both snapshots are taken after planting, so the fixture counts as the state to keep.
    WholeTree const outside_before = whole_tree(places.outside.path());
    WholeTree const before = whole_tree(places.ws());

    auto const answer = quillora_call(call.command, dump_compact(call.args), places.env());

    // Checked for the successful cases too, since a command may do its work and still touch a
    // link's target.
    EXPECT_EQ(whole_tree(places.outside.path()), outside_before) << "outside now:\n" << describe(whole_tree(places.outside.path()));
    if (c.succeeds) {
        EXPECT_EQ(answer.exit_code, 0) << answer.err;
        // Only the beginning is compared, which leaves room for what follows in the answer: the
        // first case expects {"ok":true without the closing brace.
        EXPECT_TRUE(answer.out.starts_with(c.answer)) << answer.out;
    } else {
        EXPECT_EQ(answer.exit_code, 1) << answer.out;
        EXPECT_EQ(answer.err, c.answer + "\n");
    }
    c.workspace(places, before, whole_tree(places.ws()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedWorkspace, ::testing::ValuesIn(cases), [](auto const& info) { return std::string(info.param.name); });
