/*
 * Drives the recently-deleted commands on real temporary folders: moving an item into a root's
 * .quillora-trash, restoring it, listing several roots and deleting for good. A move yields a
 * record, whose id and trash_path the later steps work with. The tests then look at the files and
 * at the index, since the two have to agree after a success as well as after a refusal. Some call
 * the functions directly; others go through quillora_call to check exit code, output and error
 * text too. States that a normal deletion does not produce are set up by writing records or raw
 * text into the index.
 */
#include "commands/trash.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "utils/time.h"
#include "utils/trash_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

using namespace quillora;
using namespace quillora::testing;

namespace {

// "2026-06-23T08:40:05.12+00:00" -> "20260623_084005"
std::string stamp_of(std::string const& deleted_at)
{
    // Only the first 19 characters are read, at fixed places, so the length of the fraction and
    // the offset after it do not matter.
    return deleted_at.substr(0, 4) + deleted_at.substr(5, 2) + deleted_at.substr(8, 2) + "_" + deleted_at.substr(11, 2)
        + deleted_at.substr(14, 2) + deleted_at.substr(17, 2);
}

std::string stamp_at(time_t seconds)
{
    return stamp_of(format_rfc3339_utc(seconds, 0));
}

// Uses EXPECT and returns an empty record on failure, because a fatal gtest assertion can only
// stand in a function returning void. The calling test therefore runs on after a failed move.
DeletedFile deleted(TempFolder const& root, std::string const& relative)
{
    auto record = move_to_recently_deleted(root.child(relative), root.path());
    EXPECT_TRUE(record.ok()) << relative << ": " << record.error().message;
    return record.ok() ? *record : DeletedFile {};
}

// Makes a record that no deletion produced, for writing straight into an index. Its paths lie
// outside the test's roots, so a test that deletes by it sets trash_path itself. The later lines
// read item.id, since the parameter has been moved from by then.
DeletedFile hand_record(std::string id, std::string deleted_at)
{
    DeletedFile item;
    item.id = std::move(id);
    item.name = item.id;
    item.original_path = "/elsewhere/" + item.id;
    item.trash_path = "/elsewhere/.quillora-trash/" + item.id;
    item.deleted_at = std::move(deleted_at);
    return item;
}

std::vector<std::string> ids(std::vector<DeletedFile> const& items)
{
    std::vector<std::string> result;
    for (auto const& item : items)
        result.push_back(item.id);
    return result;
}

}

TEST(MoveToRecentlyDeleted, TheFirstDeletionMakesTheFolderAndAOneEntryIndex)
{
    TempFolder root;
    root.write("sub/Notes.MD", "hello");
    // The paths are put into the JSON unescaped, which works only while they hold no quote or
    // backslash. The desktop trash test below has both and builds its arguments through Json.
    auto moved = quillora_call("move_to_recently_deleted",
        R"({"path":")" + root.child("sub/Notes.MD") + R"(","rootPath":")" + root.path() + R"("})");
    ASSERT_EQ(moved.exit_code, 0) << moved.err;

    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok());
    ASSERT_EQ(index->items.size(), 1u);
    DeletedFile const& record = index->items[0];
    EXPECT_EQ(moved.out, dump_compact(to_json(record)) + "\n");
    EXPECT_TRUE(std::regex_match(record.id, std::regex("trash_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << record.id;
    EXPECT_TRUE(std::regex_match(record.deleted_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
        << record.deleted_at;
    EXPECT_EQ(record.name, "Notes.MD");
    EXPECT_EQ(record.kind, DeletedKind::File);
    EXPECT_EQ(record.original_path, root.child("sub/Notes.MD"));
    // The stamp in the trash name is the same second as deleted_at, so both must come from one
    // reading of the clock; two readings could fall on either side of a second's end.
    EXPECT_EQ(record.trash_path, root.child(".quillora-trash/" + stamp_of(record.deleted_at) + "_Notes.MD"));
    EXPECT_EQ(record.extension, std::optional<std::string>("md"));
    EXPECT_TRUE(record.original_updated_at.has_value());
    EXPECT_TRUE(record.original_created_at.has_value());
    EXPECT_EQ(read_bytes(record.trash_path), "hello");
    EXPECT_FALSE(exists(root.child("sub/Notes.MD")));
}

TEST(MoveToRecentlyDeleted, FoldersMoveWholeAndTheNewestRecordComesFirst)
{
    TempFolder root;
    root.write("Plans.v2/inside/a.md", "a");
    root.write("b.txt", "b");
    DeletedFile const first = deleted(root, "b.txt");
    // The trailing slash must not reach the name: taking what follows the last slash would give an
    // empty one.
    DeletedFile const folder = deleted(root, "Plans.v2/");
    EXPECT_EQ(folder.kind, DeletedKind::Directory);
    EXPECT_EQ(folder.name, "Plans.v2");
    EXPECT_EQ(folder.extension, std::optional<std::string>("v2"));
    EXPECT_EQ(read_bytes(folder.trash_path + "/inside/a.md"), "a");

    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(ids(index->items), (std::vector<std::string> { folder.id, first.id }));
}

TEST(MoveToRecentlyDeleted, RefusesWhatIsNotAnItemInsideTheRoot)
{
    TempFolder root, other;
    root.write("a.md", "a");
    other.write("b.md", "b");
    // The link's target does not exist, so the item counts as missing although the link itself is
    // there.
    symlink(root.child("gone").c_str(), root.child("broken").c_str());
    struct Case {
        std::string path;
        char const* message;
    };
    // The last path starts with the root's own text and then climbs out: with folders /tmp/x and
    // /tmp/y it is /tmp/x/../y/b.md. A bare prefix comparison would let it through, so the path
    // has to be resolved first. The case relies on both temporary folders having the same parent.
    Case const cases[] = {
        { root.child("missing.md"), "待删除项目不存在" },
        { root.child("broken"), "待删除项目不存在" },
        { root.path(), "RootFolder 入口不能移到最近删除" },
        { root.path() + "/", "RootFolder 入口不能移到最近删除" },
        { other.child("b.md"), "只能删除 RootFolder 内部项目" },
        { root.path() + "/../" + other.path().substr(other.path().rfind('/') + 1) + "/b.md", "只能删除 RootFolder 内部项目" },
    };
    for (auto const& c : cases) {
        auto moved = move_to_recently_deleted(c.path, root.path());
        ASSERT_FALSE(moved.ok()) << c.path;
        EXPECT_EQ(moved.error().message, c.message) << c.path;
    }
    EXPECT_TRUE(exists(other.child("b.md")));
    EXPECT_FALSE(exists(root.child(".quillora-trash")));
}

TEST(MoveToRecentlyDeleted, SameNameInOneSecondNeverReplacesAnItemAlreadyInTheTrash)
{
    TempFolder root;
    // Every name the next seconds could give is taken already.
    time_t const now = current_time().tv_sec;
    // Seven seconds are covered, from one before now to five after, so whichever of them the two
    // deletions fall in, the plain name is taken. The deletions must be done before the last of
    // them ends.
    for (time_t second = now - 1; second <= now + 5; ++second)
        root.write(".quillora-trash/" + stamp_at(second) + "_notes.md", "older");
    root.write("a/notes.md", "first");
    root.write("b/notes.md", "second");

    DeletedFile const first = deleted(root, "a/notes.md");
    DeletedFile const second = deleted(root, "b/notes.md");
    // The second item's number depends on whether the clock has moved on since the first, so only
    // the difference between the two paths is checked.
    EXPECT_NE(first.trash_path, second.trash_path);
    EXPECT_EQ(first.trash_path, root.child(".quillora-trash/" + stamp_of(first.deleted_at) + "_2_notes.md"));
    EXPECT_EQ(read_bytes(first.trash_path), "first");
    EXPECT_EQ(read_bytes(second.trash_path), "second");
    EXPECT_EQ(read_bytes(root.child(".quillora-trash/" + stamp_of(first.deleted_at) + "_notes.md")), "older");
}

// A failed index write is in the fault table, under every kind of failure.
TEST(MoveToRecentlyDeleted, AnIndexThatCannotBeReadLeavesTheItemInPlace)
{
    TempFolder damaged;
    damaged.write("notes.md", "keep me");
    damaged.write(".quillora-trash/trash-index.json", "{}");
    auto refused = move_to_recently_deleted(damaged.child("notes.md"), damaged.path());
    // The index has to be read before the item is moved. In the other order the item would sit in
    // the trash with no record to restore it by.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "missing field `items` at line 1 column 2");
    EXPECT_EQ(read_bytes(damaged.child("notes.md")), "keep me");
}

TEST(RestoreDeletedFile, ComesBackInPlaceAndRecreatesItsFolder)
{
    TempFolder root;
    root.write("gone/deeper/notes.md", "text");
    root.write("other.md", "o");
    DeletedFile const other = deleted(root, "other.md");
    DeletedFile const record = deleted(root, "gone/deeper/notes.md");
    // Only the inner folder goes, which the move has left empty, so rmdir succeeds; restoring has
    // to make it again before the file can go back.
    ASSERT_EQ(rmdir(root.child("gone/deeper").c_str()), 0);

    auto restored = quillora_call("restore_deleted_file",
        R"({"trashId":")" + record.id + R"(","rootPath":")" + root.path() + R"("})");
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(restored.out, dump_compact(to_json(record)) + "\n");
    EXPECT_EQ(read_bytes(root.child("gone/deeper/notes.md")), "text");
    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(ids(index->items), std::vector<std::string> { other.id });
}

TEST(RestoreDeletedFile, ATakenPlaceGivesTheNextFreeRestoredName)
{
    TempFolder root;
    root.write("notes.md", "deleted one");
    root.write("Plans/a.md", "plan");
    root.write("a.", "dot");
    DeletedFile const note = deleted(root, "notes.md");
    DeletedFile const plans = deleted(root, "Plans");
    DeletedFile const dotted = deleted(root, "a.");
    for (auto const* taken : { "notes.md", "notes_恢复.md", "notes_恢复_2.md", "Plans", "a." })
        root.write(taken, "taken");
    // A link to nowhere does not count as taken by the free-name test, yet must not be replaced.
    symlink(root.child("nowhere").c_str(), root.child("notes_恢复_3.md").c_str());

    struct Case {
        DeletedFile const& record;
        char const* restored_as;
    };
    // The suffix goes before the last dot, even with nothing after it, so "a." becomes "a_恢复.",
    // while Plans has no dot and gets it at the end. For notes.md the plain name, _恢复 and _恢复_2
    // are taken by files and _恢复_3 by the link, which leaves _恢复_4.
    Case const cases[] = { { note, "notes_恢复_4.md" }, { plans, "Plans_恢复" }, { dotted, "a_恢复." } };
    for (auto const& c : cases) {
        auto restored = restore_deleted_file(c.record.id, root.path());
        ASSERT_TRUE(restored.ok()) << restored.error().message;
        EXPECT_EQ(restored->original_path, c.record.original_path);
        EXPECT_TRUE(exists(root.child(c.restored_as))) << c.restored_as;
    }
    EXPECT_EQ(read_bytes(root.child("notes_恢复_4.md")), "deleted one");
    EXPECT_EQ(read_bytes(root.child("Plans_恢复/a.md")), "plan");
    struct stat link {};
    ASSERT_EQ(lstat(root.child("notes_恢复_3.md").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(read_bytes(root.child("notes.md")), "taken");
}

TEST(RestoreDeletedFile, UnknownIdsAndVanishedItemsFailAndKeepTheIndex)
{
    TempFolder root;
    root.write("notes.md", "n");
    DeletedFile const record = deleted(root, "notes.md");
    auto unknown = restore_deleted_file("trash_nope", root.path());
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "最近删除项目不存在");

    // Removes the item behind the index's back; the failed restore must then leave the record in
    // place.
    ASSERT_EQ(unlink(record.trash_path.c_str()), 0);
    auto vanished = restore_deleted_file(record.id, root.path());
    ASSERT_FALSE(vanished.ok());
    EXPECT_EQ(vanished.error().message, "No such file or directory (os error 2)");
    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok());
    EXPECT_EQ(ids(index->items), std::vector<std::string> { record.id });
}

TEST(ListRecentlyDeleted, SkipsADamagedRootWithOneLineAndSortsNewestFirstStably)
{
    TempFolder first, second, damaged, empty;
    ASSERT_TRUE(write_trash_index(first.path(),
        { hand_record("a1", "2026-06-23T08:40:05+00:00"), hand_record("a2", "2026-06-23T08:40:04+00:00"),
            hand_record("a3", "2026-06-23T08:40:05+00:00") })
            .ok());
    ASSERT_TRUE(write_trash_index(second.path(),
        { hand_record("b1", "2026-06-23T08:40:05+00:00"), hand_record("b2", "2026-06-23T08:40:06+00:00") })
            .ok());
    damaged.write(".quillora-trash/trash-index.json", "{\"items\": 3}");

    auto listed = quillora_call("list_recently_deleted",
        R"({"rootPaths":[")" + first.path() + R"(",")" + damaged.path() + R"(",")" + empty.path() + R"(",")"
            + second.path() + R"("]})");
    ASSERT_EQ(listed.exit_code, 0);
    // Exact equality also shows that the root without an index adds no line. Column 12 is the
    // brace just after the 3.
    EXPECT_EQ(listed.err, "[recently-deleted:list] skip unreadable trash index for " + damaged.path()
            + ": invalid type: integer `3`, expected a sequence at line 1 column 12\n");
    auto parsed = Json::parse(listed.out);
    std::vector<std::string> order;
    for (auto const& item : parsed)
        order.push_back(item["id"].get<std::string>());
    // b2 is the latest, at second 06. a1, a3 and b1 share second 05 and keep the order they were
    // read in, first by root as given and then by place in the index. a2, at 04, comes last. An
    // unstable sort could mix the three in the middle.
    EXPECT_EQ(order, (std::vector<std::string> { "b2", "a1", "a3", "b1", "a2" }));
}

TEST(PermanentlyDeleteTrashItem, AnOrphanRecordIsOnlyCleanedUp)
{
    TempFolder root;
    root.write("notes.md", "n");
    DeletedFile const record = deleted(root, "notes.md");
    ASSERT_EQ(unlink(record.trash_path.c_str()), 0);
    auto result = quillora_call("permanently_delete_trash_item",
        R"({"trashId":")" + record.id + R"(","rootPath":")" + root.path() + R"("})");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "null\n");
    EXPECT_EQ(result.err, "[recently-deleted:orphan-index] trash entity missing, clean index only: " + record.trash_path + "\n");
    EXPECT_EQ(read_bytes(trash_index_path(root.path())), "{\n  \"items\": []\n}");
}

TEST(PermanentlyDeleteTrashItem, RefusesItemsOutsideTheRootsTrashFolder)
{
    TempFolder root, outside;
    std::string const victim = outside.write("keep.md", "k");
    root.write("inside.md", "i");
    // Three ways out of the trash folder: a path in another folder, one that starts inside and
    // climbs back to the root by "..", and the trash folder itself, whose deletion would take the
    // index and the other items with it.
    DeletedFile escape = hand_record("escape", "2026-06-23T08:40:05+00:00");
    escape.trash_path = victim;
    DeletedFile climb = hand_record("climb", "2026-06-23T08:40:05+00:00");
    climb.trash_path = root.child(".quillora-trash/../inside.md");
    DeletedFile folder = hand_record("folder", "2026-06-23T08:40:05+00:00");
    folder.trash_path = trash_folder(root.path());
    ASSERT_TRUE(write_trash_index(root.path(), { escape, climb, folder }).ok());
    std::string const before = read_bytes(trash_index_path(root.path()));

    for (auto const* id : { "escape", "climb", "folder" }) {
        auto result = permanently_delete_trash_item(id, root.path());
        ASSERT_FALSE(result.ok()) << id;
        EXPECT_EQ(result.error().message, "永久删除只能处理当前工作区 .quillora-trash 内的项目");
    }
    auto unknown = permanently_delete_trash_item("nope", root.path());
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message, "最近删除项目不存在");
    // Refusing must not drop the records either, so the index stays the same byte for byte.
    EXPECT_EQ(read_bytes(trash_index_path(root.path())), before);
    EXPECT_TRUE(exists(victim));
    EXPECT_TRUE(exists(root.child("inside.md")));
}

TEST(PermanentlyDeleteTrashItem, HandsTheItemToTheDesktopTrash)
{
    // One temp folder holds the data home and the root, so GIO uses the home trash.
    TempFolder home;
    std::string const data_home = home.make_folder("data");
    std::string const root = home.make_folder("root");
    home.write("root/a \"quoted\" \\ name.md", "bye");
    auto record = move_to_recently_deleted(home.child("root/a \"quoted\" \\ name.md"), root);
    ASSERT_TRUE(record.ok()) << record.error().message;
    std::string const trash_name = record->trash_path.substr(record->trash_path.rfind('/') + 1);

    // Both variables point into the temporary folder, so the item does not end up in the home
    // trash of whoever runs the test.
    auto result = quillora_call("permanently_delete_trash_item",
        dump_compact(Json { { "trashId", record->id }, { "rootPath", root } }),
        { "HOME=" + home.path(), "XDG_DATA_HOME=" + data_home });
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_bytes(data_home + "/Trash/files/" + trash_name), "bye");
    EXPECT_NE(read_bytes(data_home + "/Trash/info/" + trash_name + ".trashinfo").find("[Trash Info]"), std::string::npos);
    EXPECT_FALSE(exists(record->trash_path));
    EXPECT_EQ(read_bytes(trash_index_path(root)), "{\n  \"items\": []\n}");
}
