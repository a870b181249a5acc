/*
 * Pins the stored form of the trash index: the exact bytes written, the input accepted on reading,
 * and the message given for a damaged one. A test works in temporary roots of its own and puts the
 * index there either through write_trash_index or as raw text at .quillora-trash/trash-index.json.
 * It then looks at what read_trash_index returns, at the file's bytes, or at both. Comparing bytes
 * shows a change in key order, indentation or escaping that a round trip through the reader would
 * hide.
 */
#include "support/temp_folder.h"
#include "utils/trash_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace quillora;
using namespace quillora::testing;

namespace {

// original_created_at stays unset while original_updated_at is filled, so one record covers both
// the null and the string form of an optional time.
DeletedFile sample_record()
{
    DeletedFile item;
    item.id = "trash_0b6f1d52-3c8e-4a57-9e21-7d4c2f8a9b10";
    item.name = "a \"q\" \\ /笔记\n\r\t\b\f\x01\x1f.md";
    item.kind = DeletedKind::File;
    item.original_path = "/r/a.md";
    item.trash_path = "/r/.quillora-trash/20260623_084005_a.md";
    item.deleted_at = "2026-06-23T08:40:05.123456789+00:00";
    item.original_updated_at = "2026-06-01T00:00:00+00:00";
    item.extension = "md";
    return item;
}

}

TEST(TrashIndexFile, WritesTheExactTextAndReadsItBack)
{
    TempFolder root;
    DeletedFile folder_record = sample_record();
    folder_record.id = "trash_2";
    folder_record.name = "Plans";
    folder_record.kind = DeletedKind::Directory;
    folder_record.extension.reset();
    ASSERT_TRUE(write_trash_index(root.path(), { sample_record(), folder_record }).ok());

    // Unset optionals appear as null instead of being left out, and the text ends at the closing
    // brace with no newline. The second record is a copy with four fields changed, so it repeats
    // the first one's paths.
    std::string const expected = "{\n"
                                  "  \"items\": [\n"
                                  "    {\n"
                                  "      \"id\": \"trash_0b6f1d52-3c8e-4a57-9e21-7d4c2f8a9b10\",\n"
                                  "      \"name\": \"a \\\"q\\\" \\\\ /笔记\\n\\r\\t\\b\\f\\u0001\\u001f.md\",\n"
                                  "      \"kind\": \"file\",\n"
                                  "      \"originalPath\": \"/r/a.md\",\n"
                                  "      \"trashPath\": \"/r/.quillora-trash/20260623_084005_a.md\",\n"
                                  "      \"deletedAt\": \"2026-06-23T08:40:05.123456789+00:00\",\n"
                                  "      \"originalCreatedAt\": null,\n"
                                  "      \"originalUpdatedAt\": \"2026-06-01T00:00:00+00:00\",\n"
                                  "      \"extension\": \"md\"\n"
                                  "    },\n"
                                  "    {\n"
                                  "      \"id\": \"trash_2\",\n"
                                  "      \"name\": \"Plans\",\n"
                                  "      \"kind\": \"directory\",\n"
                                  "      \"originalPath\": \"/r/a.md\",\n"
                                  "      \"trashPath\": \"/r/.quillora-trash/20260623_084005_a.md\",\n"
                                  "      \"deletedAt\": \"2026-06-23T08:40:05.123456789+00:00\",\n"
                                  "      \"originalCreatedAt\": null,\n"
                                  "      \"originalUpdatedAt\": \"2026-06-01T00:00:00+00:00\",\n"
                                  "      \"extension\": null\n"
                                  "    }\n"
                                  "  ]\n"
                                  "}";
    EXPECT_EQ(read_bytes(trash_index_path(root.path())), expected);

    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok()) << index.error().message;
    ASSERT_EQ(index->items.size(), 2u);
    EXPECT_EQ(index->items[0].name, sample_record().name);
    EXPECT_EQ(index->items[1].kind, DeletedKind::Directory);
    EXPECT_FALSE(index->items[0].original_created_at);
}

TEST(TrashIndexFile, MissingReadsEmptyAndAHandWrittenOneIsReformatted)
{
    TempFolder root;
    auto missing = read_trash_index(root.path());
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->items.empty());
    // Reading must have no side effect: looking into a root without deletions does not make the
    // trash folder.
    EXPECT_FALSE(exists(root.child(".quillora-trash")));

    root.write(".quillora-trash/trash-index.json", R"({"items":[]})");
    auto compact = read_trash_index(root.path());
    ASSERT_TRUE(compact.ok());
    EXPECT_TRUE(compact->items.empty());
    ASSERT_TRUE(write_trash_index(root.path(), compact->items).ok());
    EXPECT_EQ(read_bytes(trash_index_path(root.path())), "{\n  \"items\": []\n}");
}

TEST(TrashIndexFile, UnknownKeysAreDroppedOnTheNextWrite)
{
    TempFolder root;
    // The record has no originalCreatedAt, originalUpdatedAt or extension and must load all the
    // same: those keys may be absent, unlike trashPath in the damaged cases below.
    root.write(".quillora-trash/trash-index.json",
        R"({"version":2,"items":[{"id":"t","name":"n","kind":"file","originalPath":"/o","trashPath":"/t",)"
        R"("deletedAt":"d","tags":["x"]}]})");
    auto index = read_trash_index(root.path());
    ASSERT_TRUE(index.ok()) << index.error().message;
    ASSERT_TRUE(write_trash_index(root.path(), index->items).ok());
    std::string const written = read_bytes(trash_index_path(root.path()));
    EXPECT_EQ(written.find("tags"), std::string::npos);
    EXPECT_EQ(written.find("version"), std::string::npos);
    EXPECT_NE(written.find("\"extension\": null"), std::string::npos);
}

TEST(TrashIndexFile, DamagedIndexesFailWithTheReadersMessageAndStayUntouched)
{
    struct Case {
        char const* content;
        char const* message;
    };
    // Columns count from 1. In the second case the text up to the record is 10 characters, its
    // last field ends at 80, and column 81 is the brace that closes it, where a missing field can
    // first be known. The cut-off text of 10 characters fails at column 11, just past its end.
    Case const cases[] = {
        { "{}", "missing field `items` at line 1 column 2" },
        { R"({"items":[{"id":"t","name":"n","kind":"file","originalPath":"/o","deletedAt":"d"}]})",
            "missing field `trashPath` at line 1 column 81" },
        { R"({"items":[{"id":"t","name":"n","kind":"File","originalPath":"/o","trashPath":"/t","deletedAt":"d"}]})",
            "unknown variant `File`, expected `file` or `directory` at line 1" },
        { "{\n  \"items\": [],\n  \"items\": []\n}", "duplicate field `items` at line 3" },
        { R"({"items":[{"id":"t","id":"u","name":"n"}]})", "duplicate field `id` at line 1" },
        { R"({"items":[)", "parse error at line 1, column 11" },
        { "{\"items\":[{\"id\":\"\xff\"}]}", "stream did not contain valid UTF-8" },
    };
    for (auto const& c : cases) {
        TempFolder root;
        std::string const file = root.write(".quillora-trash/trash-index.json", c.content);
        auto index = read_trash_index(root.path());
        ASSERT_FALSE(index.ok()) << c.content;
        // A substring is enough, because some expected messages stop before the column.
        EXPECT_NE(index.error().message.find(c.message), std::string::npos) << c.content << " -> " << index.error().message;
        EXPECT_EQ(read_bytes(file), c.content);
    }
}

TEST(TrashIndexFile, AnIndexThatIsNotAFileIsRefusedWithoutWaitingOnIt)
{
    TempFolder folder_root, fifo_root;
    folder_root.make_folder(".quillora-trash/trash-index.json");
    fifo_root.make_folder(".quillora-trash");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(fifo_root.child(".quillora-trash/trash-index.json").c_str(), 0644), 0);
    for (auto const& root : { folder_root.path(), fifo_root.path() }) {
        auto index = read_trash_index(root);
        ASSERT_FALSE(index.ok()) << root;
        EXPECT_EQ(index.error().message, "只能读取文件内容") << root;
    }
}
