/*
 * Checks how paths are taken apart and judged: which names are ignored, which extensions can be
 * viewed or read as text, how names and parents are derived, and which times and sizes are
 * reported. Most of it is tables of path texts that need no files on disk; the metadata tests use
 * real files or a hand-filled `statx` record. The rules share one view of a path, in which
 * repeated slashes, a trailing slash and `.` components do not count.
 */
#include "support/temp_folder.h"
#include "utils/ignore_rules.h"
#include "utils/path_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace quillora;
using namespace quillora::testing;

// The two functions answer different questions: whether an entry met in a folder should be
// skipped, and whether a whole path runs through something ignored. `/w/build/x.md` is fine by its
// last name but not as a path.
TEST(IgnoreRules, NamesAreMatchedExactlyByLastComponentOrByEveryComponent)
{
    struct Case {
        char const* path;
        bool last_ignored;
        bool any_ignored;
    };
    // Matching is case-sensitive and by whole name, so `Dist` and `distribution` pass, and the
    // temporary suffix counts only at the very end. Where no usable last name exists, as in `/`,
    // an empty path or invalid UTF-8, the entry is skipped, yet the path as a whole does not count
    // as ignored.
    Case const cases[] = {
        { "/w/dist", true, true },
        { "/w/node_modules", true, true },
        { "/w/.DS_Store", true, true },
        { "/w/.quillora-trash", true, true },
        { "/w/.quillora-backup", true, true },
        { "/w/target", true, true },
        { "/w/coverage/", true, true },
        { "/w/Dist", false, false },
        { "/w/Node_Modules", false, false },
        { "/w/distribution", false, false },
        { "/w/notes.md.quillora.tmp", true, true },
        { "/w/.quillora.tmp", true, true },
        { "/w/notes.quillora.tmp.md", false, false },
        { "/w/.", false, false },  // the last name is "w"
        { "/w/..", true, false },  // no last name; ".." itself is allowed in a whole path
        { "/", true, false },
        { "", true, false },
        { "/w/.x", true, true },
        { "/w/a.md", false, false },
        { "/w/bad\xFF.md", true, false }, // not UTF-8: skipped as an entry, not an ignored name
        { "/Users/a/notes/../notes/x.md", false, false },
        { "/Users/a/.hidden/x.md", false, true },
        { "./notes/x.md", false, false },
        { "/w/./x.md", false, false },
        { "/w//node_modules//x.md", false, true },
        { "/w/build/x.md", false, true },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(should_ignore(c.path), c.last_ignored) << c.path;
        EXPECT_EQ(has_ignored_component(c.path), c.any_ignored) << c.path;
    }
}

TEST(IgnoreRules, ExtensionsDecideWhatIsViewableAndWhatIsText)
{
    struct Case {
        char const* path;
        // No extension and an empty one are different answers: `README` has none, while `a.` has
        // an empty one.
        std::optional<std::string> extension;
        bool viewable;
        bool text;
    };
    // The extension is what follows the last dot, in lower case even beyond ASCII, so `ÄMD`
    // becomes `ämd`. A dot at the start of a name does not begin an extension, and blanks are
    // kept, as in `2 final`. Images are viewable without being text.
    Case const cases[] = {
        { "/w/Photo.JPG", "jpg", true, false },
        { "/w/Notes.MarkDown", "markdown", true, true },
        { "/w/NOTE.MD", "md", true, true },
        { "/w/a.b.MD", "md", true, true },
        { "/w/archive.zip", "zip", false, false },
        { "/w/README", std::nullopt, false, false },
        { "/w/.md", std::nullopt, false, false },
        { "/w/a.", "", false, false },
        { "/w/x.md/", "md", true, true },
        { "/w/plan 1.2 final", "2 final", false, false },
        { "/w/a.\xFF", std::nullopt, false, false },
        { "/w/Ärger.ÄMD", "ämd", false, false },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(extension(c.path), c.extension) << c.path;
        EXPECT_EQ(is_viewable_file(c.path), c.viewable) << c.path;
        EXPECT_EQ(is_supported_text_file(c.path), c.text) << c.path;
    }
}

TEST(PathUtils, NamesAndParentsFollowTheNormalisedComponents)
{
    struct Case {
        char const* path;
        char const* name;
        std::optional<std::string> parent;
    };
    // A single relative name has an empty parent, whereas `/`, `.` and `/a/..` have no last name
    // and so no parent at all. A name that is not UTF-8 also reads `Untitled`, but its parent is
    // still known.
    Case const cases[] = {
        { "/a/b.md", "b.md", "/a" },
        { "/a/b/", "b", "/a" },
        { "/a/b/.", "b", "/a" },
        { "/a", "a", "/" },
        { "a", "a", "" },
        { "/", "Untitled", std::nullopt },
        { "/a/..", "Untitled", std::nullopt },
        { ".", "Untitled", std::nullopt },
        { "./.", "Untitled", std::nullopt },
        { "//a//b", "b", "/a" },
        { "/a/\xFF", "Untitled", "/a" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(file_name(c.path), c.name) << c.path;
        EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
    }
    // The invalid byte becomes U+FFFD, three bytes in UTF-8. The literals are split because `b` is
    // a hex digit and would otherwise be read as part of the escape before it.
    EXPECT_EQ(path_to_string("/a/\xFF" "b"), "/a/\xEF\xBF\xBD" "b");
    EXPECT_EQ(join_path("/a", "b"), "/a/b");
    EXPECT_EQ(join_path("/a/", "b/c"), "/a/b/c");
    // An absolute second part replaces the first instead of being appended.
    EXPECT_EQ(join_path("/a", "/x"), "/x");
}

TEST(PathUtils, MetadataTimesFollowLinksAndSwallowFailures)
{
    TempFolder folder;
    std::string const file = folder.write("a.md", "hello");
    std::string const sub = folder.make_folder("sub");
    std::string const link = folder.child("link.md");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

    MetadataTimes const of_file = metadata_times(file);
    ASSERT_TRUE(of_file.updated.has_value());
    ASSERT_TRUE(of_file.created.has_value());
    EXPECT_TRUE(of_file.updated->ends_with("+00:00"));
    EXPECT_EQ(of_file.size, 5u);

    // The size is that of the five bytes in `hello`; the link's own size would be the length of
    // its target path.
    MetadataTimes const through_link = metadata_times(link);
    EXPECT_EQ(through_link.updated, of_file.updated);
    EXPECT_EQ(through_link.size, 5u);

    MetadataTimes const of_folder = metadata_times(sub);
    EXPECT_TRUE(of_folder.updated.has_value());
    // Folders report times but no size.
    EXPECT_FALSE(of_folder.size.has_value());

    // A missing file is not an error here; all three values are simply absent.
    MetadataTimes const vanished = metadata_times(folder.child("gone.md"));
    EXPECT_FALSE(vanished.created || vanished.updated || vanished.size);
}

TEST(PathUtils, CreationTimeFallsBackToTheModificationTime)
{
    // Filled by hand, because a real file system may well supply a birth time and then the
    // fallback would not run.
    struct statx info {};
    info.stx_mask = STATX_BASIC_STATS; // no birth time from this file system
    // Marked as a regular file so that the size is reported, which it would not be for a folder.
    info.stx_mode = S_IFREG | 0644;
    // Seconds, then nanoseconds: 5,000,000 ns are 5 ms, hence the `.005` in the expected time.
    info.stx_mtime = { 1700000000, 5000000, 0 };
    info.stx_size = 12;
    MetadataTimes const times = metadata_times(info);
    EXPECT_EQ(times.updated, "2023-11-14T22:13:20.005+00:00");
    EXPECT_EQ(times.created, times.updated);
    EXPECT_EQ(times.size, 12u);
}
