/*
 * Checks how a file becomes a short preview with a title, a summary and its times. The first tests
 * cover the text helpers alone, which strip one Markdown line and derive a title from a path. The
 * fixture then writes small files and reads them back with different limits on bytes and lines.
 * Images and unsupported types are decided by extension, before the file is opened, and the last
 * test repeats the main outcomes through the command.
 */
#include "commands/previews.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "utils/path_utils.h"

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::testing;

TEST(StripMarkdownLine, ReducesOneLineToItsPlainText)
{
    struct Case {
        char const* line;
        char const* expected;
    };
    // Leading `#` and `>` marks go only up to the first blank, so `## > quoted` keeps its `>`
    // while `##>> nested` loses everything. List marks need a blank after them, and numbers stay.
    // Entities are decoded once: `&amp;lt;` ends as `&lt;`, not as `<`. Anything between `<` and
    // `>` counts as a tag, even in `a < b and c > d`, but an unclosed `<` or `[` stays.
    // Exclamation marks are dropped, and single `*` or `_` are kept where the doubled ones go.
    Case const cases[] = {
        { "# Weekly notes", "Weekly notes" },
        { "- [x] **ship** release", "ship release" },
        { "> Don't forget!", "Don't forget" },
        // The image placeholder " [图片] " is written before the link step, which then takes
        // its brackets like any other label's; the spaces around it stay.
        { "a <img src=\"x.png\"> b<br/>c &amp; d", "a  图片  b c & d" },
        { "<IMG SRC=x>", "图片" },
        { "a</ br >b", "a b" },
        { "a < b and c > d", "a  d" },
        { "<unclosed tag", "<unclosed tag" },
        { "&amp;lt; &nbsp;&quot;q&quot; &#39;s&#39; &gt;", "&lt;  \"q\" 's' >" },
        { "[Docs](guide.md) and [[wiki]]", "Docs and [wiki]" },
        { "![alt](pic.png) Wow!", "alt Wow" },
        { "[open label", "open label" },
        { "`code` ~~strike~~ a|b __bold__ *one* _two_", "code strike a b bold *one* _two_" },
        { "## > quoted", "> quoted" },
        { "##>> nested", "nested" },
        { "* [ ] task", "task" },
        { "* [X]  spaced", "spaced" },
        { "+ item", "item" },
        { "1. first", "1. first" },
        { "-no space", "-no space" },
        { "#", "" },
        { "\u3000 全角空白 \u3000", "全角空白" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(strip_markdown_line(c.line), c.expected) << c.line;
}

TEST(DisplayTitle, DropsOnlyLowerCaseMarkdownEndings)
{
    EXPECT_EQ(display_title_from_path("/n/notes.md"), "notes");
    // Unlike the extension rules, this comparison is case-sensitive, so `Notes.MD` keeps its
    // ending in the title.
    EXPECT_EQ(display_title_from_path("/n/Notes.MD"), "Notes.MD");
    EXPECT_EQ(display_title_from_path("/n/plan.markdown"), "plan");
    EXPECT_EQ(display_title_from_path("/n/photo.png"), "photo.png");
    EXPECT_EQ(display_title_from_path("/"), "Untitled");
}

namespace {

class Preview : public ::testing::Test {
protected:
    TempFolder folder;

    // The default limits are written out so that tests about content do not depend on the reader's
    // own defaults; passing null asks for those instead.
    FilePreviewPayload preview_of(std::string const& name, std::string const& content, std::optional<std::uint64_t> max_bytes = 4096,
        std::optional<std::uint64_t> max_lines = 2)
    {
        auto preview = read_file_preview(folder.write(name, content), max_bytes, max_lines);
        EXPECT_TRUE(preview.ok()) << (preview.ok() ? "" : preview.error().message);
        // After a failed read an empty payload comes back, so the caller's checks fail normally
        // instead of touching a missing value.
        return preview.ok() ? *preview : FilePreviewPayload {};
    }
};

}

TEST_F(Preview, TakesTheFirstHeadingAndTextLinesOutsideFences)
{
    struct Case {
        char const* content;
        char const* title;
        char const* summary;
    };
    // The first heading with text becomes the title, and later headings count as ordinary lines.
    // Without one, the file name without its ending is used. Fenced lines serve neither purpose,
    // blank lines do not use up the limit of two, and `more` in the first row is already the third
    // line.
    Case const cases[] = {
        { "# Weekly notes\n\n- [x] **ship** release\n> Don't forget!\nmore\n", "Weekly notes", "ship release · Don't forget" },
        { "```\n# not a title\nhidden\n```\nbody text\n", "note", "body text" },
        { "# One\n## Two\n### Three\n", "One", "Two · Three" },
        { "", "note", "暂无预览" },
        { "#\n# Real\ntext\n", "Real", "text" },
        { "# T\r\nline\r\n\r\nnext\r\n", "T", "line · next" },
        { "  \n\t\nonly\n", "note", "only" },
    };
    for (auto const& c : cases) {
        auto preview = preview_of("note.md", c.content);
        EXPECT_EQ(preview.title, c.title) << c.content;
        EXPECT_EQ(preview.summary, c.summary) << c.content;
    }
}

TEST_F(Preview, LimitsAreClampedAndACutCharacterBecomesOneReplacement)
{
    // 254 single bytes plus two characters of three bytes each make 260 bytes, with 中 in bytes 255
    // to 257.
    std::string const head = std::string(254, 'x') + "中文";
    // The request for 10 bytes is raised to a minimum that ends inside 中, and the partial
    // character becomes one U+FFFD.
    EXPECT_EQ(preview_of("cut.md", head, 10).summary, std::string(254, 'x') + "\uFFFD");
    EXPECT_EQ(preview_of("cut.md", head, std::nullopt).summary, head);
    // Zero lines are raised to one, and null in the next call means two.
    EXPECT_EQ(preview_of("lines.md", "a\nb\nc\n", 4096, 0).summary, "a");
    EXPECT_EQ(preview_of("lines.md", "a\nb\nc\n", 4096, std::nullopt).summary, "a · b");
    EXPECT_EQ(preview_of("lines.md", "a\nb\nc\n", 4096, 5).summary, "a · b · c");
    // A huge ask reads a head of one mebibyte, not the whole file.
    std::string const long_line(1100000, 'a');
    // `later` lies beyond the first 1,048,576 bytes, so it would appear as a second line if the
    // file were read further.
    EXPECT_EQ(preview_of("long.md", long_line + "\nlater\n", 1ull << 40, 5).summary, long_line.substr(0, 1048576));
}

TEST_F(Preview, ReportsTheFileTimesAndThePathAsGiven)
{
    std::string const path = folder.write("sub/times.md", "x");
    // The detour through `..` still opens the file, and the answer repeats the path without
    // tidying it.
    auto preview = read_file_preview(folder.path() + "/sub/../sub/times.md", std::nullopt, std::nullopt);
    ASSERT_TRUE(preview.ok());
    EXPECT_EQ(preview->path, folder.path() + "/sub/../sub/times.md");
    EXPECT_TRUE(preview->created_at.has_value());
    EXPECT_EQ(preview->updated_at, metadata_times(path).updated);
}

TEST_F(Preview, ImagesAreAnsweredWithoutOpeningAndOtherTypesAreRefused)
{
    // The image does not even exist: it is never opened.
    auto image = read_file_preview(folder.child("cover.PNG"), std::nullopt, std::nullopt);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->title, "cover.PNG");
    EXPECT_EQ(image->summary, "图片文件");
    EXPECT_FALSE(image->updated_at.has_value());

    folder.write("archive.zip", "PK");
    // The archive does exist, so this refusal comes from its type and not from a failed read.
    auto unsupported = read_file_preview(folder.child("archive.zip"), std::nullopt, std::nullopt);
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.error().message, "不支持读取该文件类型");

    // A supported type does get opened, so here the system's own error comes through.
    auto missing = read_file_preview(folder.child("gone.md"), std::nullopt, std::nullopt);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST_F(Preview, AnswersThroughTheCommandLine)
{
    std::string const image = folder.child("cover.PNG");
    // One limit is null and the other is left out; both are accepted as not given. The image is
    // missing on disk, which makes the null times predictable.
    auto answer = quillora_call("read_file_preview", R"({"path":")" + image + R"(","maxBytes":null})");
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    EXPECT_EQ(answer.out, R"({"path":")" + image + R"(","title":"cover.PNG","summary":"图片文件","createdAt":null,"updatedAt":null})" "\n");

    auto refused = quillora_call("read_file_preview", R"({"path":"/x/a.zip"})");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "不支持读取该文件类型\n");

    // A negative limit is rejected as a malformed argument, with exit code 2 and its name in the
    // message, before the missing file could matter.
    auto rejected = quillora_call("read_file_preview", R"({"path":"/x/a.md","maxBytes":-1})");
    EXPECT_EQ(rejected.exit_code, 2);
    EXPECT_NE(rejected.err.find("maxBytes"), std::string::npos) << rejected.err;
}
