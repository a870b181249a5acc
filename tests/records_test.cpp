/*
 * Pins the JSON text of the record types and the errors given when reading them. The writing
 * checks pass values through to_json or to_compact_json and compare whole strings, so a renamed
 * key, a changed key order or a missing null fails them. The reading checks go from parsed text
 * through trash_index_from_json or app_config_from_json to a value or an error's reason or
 * pointer. AppConfig goes both ways in one test, and timestamps are checked as plain text.
 */
#include "models/app_config.h"
#include "models/deleted_file.h"
#include "models/results.h"
#include "utils/time.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(Records, WriteEveryKeyInOrderWithNullForAbsentValues)
{
    FileTreeNode file { "/r/a.md", "a.md", "/r/a.md", FileTreeKind::File, "md", std::nullopt, "2025-01-01T00:00:00+00:00",
        "2025-01-01T00:00:00+00:00", 5, std::nullopt };
    // The file above holds no list of children and this folder holds an empty one; the two must
    // stay apart in the text, as null and [].
    FileTreeNode folder { "/r/d", "d", "/r/d", FileTreeKind::Directory, std::nullopt, std::vector<FileTreeNode> {}, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt };
    // The deletion time is carried as text and comes out untouched with its single digit .5,
    // whereas format_rfc3339_utc would give .500.
    DeletedFile deleted { "trash_1", "a.md", DeletedKind::File, "/r/a.md", "/r/.quillora-trash/x", "2025-01-01T00:00:00.5+00:00",
        std::nullopt, std::nullopt, "md" };

    struct Case {
        Json json;
        char const* text;
    };
    Case const cases[] = {
        { to_json(file), R"({"id":"/r/a.md","name":"a.md","path":"/r/a.md","kind":"file","extension":"md","children":null,)"
                         R"("updatedAt":"2025-01-01T00:00:00+00:00","createdAt":"2025-01-01T00:00:00+00:00","size":5,"pinned":null})" },
        { to_json(folder), R"({"id":"/r/d","name":"d","path":"/r/d","kind":"directory","extension":null,"children":[],)"
                           R"("updatedAt":null,"createdAt":null,"size":null,"pinned":null})" },
        { to_json(deleted), R"({"id":"trash_1","name":"a.md","kind":"file","originalPath":"/r/a.md","trashPath":"/r/.quillora-trash/x",)"
                            R"("deletedAt":"2025-01-01T00:00:00.5+00:00","originalCreatedAt":null,"originalUpdatedAt":null,"extension":"md"})" },
        { to_json(SaveResult { true, "2025-01-01T00:00:00+00:00", std::nullopt }),
            R"({"ok":true,"savedAt":"2025-01-01T00:00:00+00:00","updatedAt":null,"backupPath":null,"recreated":false})" },
        { to_json(FileChunkResult { "/a", 0, 3, "abc", true, std::nullopt, std::nullopt, 3 }),
            R"({"path":"/a","startByte":0,"endByte":3,"text":"abc","eof":true,"createdAt":null,"updatedAt":null,"sizeBytes":3})" },
        { to_json(FilePreviewPayload { "/a", "T", "S", std::nullopt, std::nullopt }),
            R"({"path":"/a","title":"T","summary":"S","createdAt":null,"updatedAt":null})" },
        { to_json(FileWatchEvent { "file-created", { "/a", "/b" } }), R"({"eventType":"file-created","paths":["/a","/b"]})" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(dump_compact(c.json), c.text);

    // The second hit's numbers 1, 4, 5 and 60 all differ, so swapped members would show. Its
    // strings hold what JSON can't carry as it is: a byte that isn't UTF-8, a line feed, quotes, a
    // backslash and a control character.
    std::vector<WorkspaceSearchResult> const hits {
        { "/a.md", "a.md", "/", "md", "exact", 2, 1, 3, 2, "x", std::nullopt },
        { "/b\xFF\n.md", "b\xFF\n.md", "/", "md", "all_tokens", 1, 4, 5, 60, "\"q\" \\ \x01 中", "2025-01-01T00:00:00+00:00" },
    };
    EXPECT_EQ(to_compact_json(hits),
        R"([{"path":"/a.md","name":"a.md","parentPath":"/","extension":"md","matchType":"exact","matchCount":2,)"
        R"("firstMatchLine":1,"firstMatchColumn":3,"firstMatchByte":2,"snippet":"x","updatedAt":null},)"
        R"({"path":"/b�\n.md","name":"b�\n.md","parentPath":"/","extension":"md","matchType":"all_tokens","matchCount":1,)"
        R"("firstMatchLine":4,"firstMatchColumn":5,"firstMatchByte":60,"snippet":"\"q\" \\ \u0001 中","updatedAt":"2025-01-01T00:00:00+00:00"}])");
    EXPECT_EQ(to_compact_json({}), "[]");
}

// An unknown key such as `extra` is ignored and an absent optional key is accepted, but an
// optional key that is present must have the right type, and the kind is compared with its case.
TEST(Records, ReadingEnforcesRequiredKeysAndExactKinds)
{
    struct Case {
        char const* json;
        char const* error; // nullptr: reads
    };
    Case const cases[] = {
        { R"({"items":[]})", nullptr },
        { R"({"items":[{"id":"t","name":"a","kind":"file","originalPath":"/a","trashPath":"/t","deletedAt":"x","extra":1}]})", nullptr },
        { R"({"items":[{"id":"t","name":"a","kind":"File","originalPath":"/a","trashPath":"/t","deletedAt":"x"}]})",
            "unknown variant `File`, expected `file` or `directory`" },
        { R"({"items":[{"id":"t","name":"a","kind":"file","originalPath":"/a","deletedAt":"x"}]})", "missing field `trashPath`" },
        { R"({"items":[{"id":"t","name":"a","kind":"file","originalPath":"/a","trashPath":"/t","deletedAt":"x","extension":5}]})",
            "invalid type: integer `5`, expected a string" },
        { R"({})", "missing field `items`" },
    };
    for (auto const& c : cases) {
        auto index = trash_index_from_json(Json::parse(c.json));
        if (!c.error) {
            EXPECT_TRUE(index.ok()) << c.json;
        } else {
            ASSERT_FALSE(index.ok()) << c.json;
            EXPECT_EQ(index.error().reason, c.error);
        }
    }
}

TEST(Records, AppConfigKeepsOpaqueValuesAndDropsUnknownKeys)
{
    // `surplus` and `mystery` must vanish, while the layout is kept as it stands, with z still
    // before a and the null inside its array.
    auto config = app_config_from_json(Json::parse(
        R"({"rootFolders":[{"id":"a","name":"a","path":"/a","order":-2,"pinned":true,"surplus":[]}],"customEditorLayout":{"z":1,"a":[null]},)"
        R"("lastWorkspaceState":null,"mystery":1})"));
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(config->root_folders.at(0).order, -2);
    EXPECT_EQ(dump_compact(to_json(*config)),
        R"({"rootFolders":[{"id":"a","name":"a","path":"/a","order":-2,"pinned":true,"hidden":null,"lastOpenedAt":null,"tree":null}],)"
        R"("selectedRootFolderId":null,"selectedFolderPath":null,"selectedFilePath":null,"pinnedFilePaths":null,"layoutDensity":null,)"
        R"("customEditorLayout":{"z":1,"a":[null]},"editorTheme":null,"sidebarCollapsed":null,"lastWorkspaceState":null,)"
        R"("treeExpansion":null,"paneWidths":null})");

    // 2147483648 is one above the largest signed 32-bit integer, so it must be refused, not
    // wrapped to a negative order; the pointer leads to entry 0.
    auto overflow = app_config_from_json(Json::parse(R"({"rootFolders":[{"id":"a","name":"a","path":"/a","order":2147483648}]})"));
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().pointer, "/rootFolders/0/order");
}

TEST(Records, TimesUseTheFewestFractionDigitsAndAnExplicitOffset)
{
    struct Case {
        long nanoseconds;
        char const* text;
    };
    // The fraction takes 0, 3, 6 or 9 digits, the shortest that loses nothing: half a second gives
    // .500, and one nanosecond needs all nine.
    Case const cases[] = {
        { 0, "2025-01-02T03:04:05+00:00" },
        { 500000000, "2025-01-02T03:04:05.500+00:00" },
        { 123456000, "2025-01-02T03:04:05.123456+00:00" },
        { 1, "2025-01-02T03:04:05.000000001+00:00" },
    };
    // 1735787045 is 11045 seconds, or 3:04:05, past midnight UTC on 2 January 2025.
    for (auto const& c : cases)
        EXPECT_EQ(format_rfc3339_utc(1735787045, c.nanoseconds), c.text);
}
