/*
 * Tests workspace search from the byte finder alone, through search_workspace on files written to
 * a temporary folder, up to the program's command line. Fixed cases spell out offsets, lines,
 * columns, counts and snippets; random texts compare the finder, the counting and the parallel
 * search with slower plain versions. Bytes are counted from 0, lines and columns from 1, and
 * columns in characters. The random generators have fixed seeds, so a failing text comes back on
 * the next run.
 */
#include "commands/search.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "utils/text.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <random>

using namespace quillora;
using namespace quillora::testing;

TEST(FindCaseInsensitiveByte, ExactCaseWinsAndLoweredOffsetsMapBackToCharacters)
{
    struct Case {
        char const* haystack;
        char const* needle;
        std::optional<std::size_t> expected;
    };
    // Offsets are bytes of the original text. A case-exact match wins even when it comes later, so
    // "Foo" gives 9; "FOO" has none and falls back to the first match in the lowered text, at 0.
    // In the fourth case 中 and 文 take three bytes each and the space one, hence 7.
    Case const cases[] = {
        { "foo then Foo", "Foo", 9 },
        { "foo then Foo", "FOO", 0 },
        { "abc", "z", std::nullopt },
        { "中文 Note", "note", 7 },
        // U+0130 lowers to three bytes: offset 6 of "i̇i̇x" is the x at byte 4.
        { "\xC4\xB0\xC4\xB0x", "X", 4 },
        // The Kelvin sign lowers to one byte "k".
        { "a\xE2\x84\xAA" "b", "B", 4 },
        { "a\xE2\x84\xAA" "b", "kb", 1 },
        { "ΟΔΟΣ", "\u03BF\u03B4\u03BF\u03C2", 0 }, // the final sigma of the lowered text
    };
    for (auto const& c : cases)
        EXPECT_EQ(find_case_insensitive_byte(c.haystack, c.needle), c.expected) << c.haystack << " / " << c.needle;
}

TEST(FindCaseInsensitiveByte, AgreesWithAPlainScanAcrossBlockBoundaries)
{
    // No piece or needle has an upper-case letter, so a plain find() on the raw text gives the
    // right answer.
    std::vector<std::string> const pieces { "a", "b", "ab", "aab", "中", "文", " ", "\n", "abba" };
    std::vector<std::string> const needles { "ab", "aab", "b", "abba a", "中文", "a\nb", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" };
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t i = random() % 120; i > 0; --i)
            text += pieces[random() % pieces.size()];
        std::string const& needle = needles[random() % needles.size()];
        std::size_t const expected = text.find(needle);
        EXPECT_EQ(find_case_insensitive_byte(text, needle), expected == std::string::npos ? std::nullopt : std::optional(expected))
            << text << " / " << needle;
    }
}

namespace {

std::string repeat(std::string const& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// googletest makes a new fixture for each test, so tests don't share files; within a test the
// helpers reuse one file name unless told otherwise.
class Search : public ::testing::Test {
protected:
    TempFolder folder;

    WorkspaceSearchResult only_result(std::string const& content, std::string const& query, std::string const& name = "note.md")
    {
        auto results = search_workspace({ folder.write(name, content) }, query);
        EXPECT_EQ(results.size(), 1u) << content << " / " << query;
        // The size check above doesn't stop the test, and front() on an empty vector is undefined,
        // so a blank result lets the caller's own checks fail instead.
        return results.empty() ? WorkspaceSearchResult {} : results.front();
    }

    // Counts files, not occurrences: with one file the answer is 0 or 1.
    std::size_t result_count(std::string const& content, std::string const& query)
    {
        return search_workspace({ folder.write("count.md", content) }, query).size();
    }
};

}

TEST_F(Search, CountsEveryNonOverlappingOccurrenceOfLongTexts)
{
    std::mt19937 random(5);
    std::vector<std::string> const pieces { "Ab", "a", "b", "中文", " ", "\n", "ABA" };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (std::size_t i = 1 + random() % 400; i > 0; --i)
            text += pieces[random() % pieces.size()];
        std::string const lowered = to_lower_unicode(text);
        std::size_t expected = 0;
        // Steps past the whole match, so "ababa" counts once.
        for (std::size_t at = lowered.find("aba"); at != std::string::npos; at = lowered.find("aba", at + 3))
            ++expected;
        auto results = search_workspace({ folder.write("long.md", text) }, "aba");
        ASSERT_EQ(results.size(), expected ? 1u : 0u) << text;
        if (expected) {
            EXPECT_EQ(results[0].match_count, expected) << text;
            // Not the loop's first hit: in "ABA aba" the case-exact one at byte 4 comes first.
            EXPECT_EQ(results[0].first_match_byte, find_case_insensitive_byte(text, "aba")) << text;
        }
    }
}

TEST_F(Search, ACaseExactOccurrenceIsTheFirstMatch)
{
    // The first line is 8 bytes with its line feed and "and " adds 4, giving byte 12. The earlier
    // "foo" still counts, hence 2.
    auto result = only_result("one foo\nand Foo here", "Foo");
    EXPECT_EQ(result.match_type, "exact");
    EXPECT_EQ(result.match_count, 2u);
    EXPECT_EQ(result.first_match_byte, 12u);
    EXPECT_EQ(result.first_match_line, 2u);
    EXPECT_EQ(result.first_match_column, 5u);
    EXPECT_EQ(result.snippet, "and Foo here");
}

TEST_F(Search, AllTokensMatchAnywhereAndCountTheRarest)
{
    // beta occurs 3 times and alpha 4, so the count is 3. The first match is the earliest of any
    // token: beta at byte 0, though the query names alpha first.
    auto result = only_result("beta one\nalpha\nbeta beta alpha alpha alpha", "alpha  beta");
    EXPECT_EQ(result.match_type, "all_tokens");
    EXPECT_EQ(result.first_match_byte, 0u);
    EXPECT_EQ(result.match_count, 3u);
    EXPECT_EQ(result.snippet, "beta one");

    EXPECT_EQ(result_count("alpha only", "alpha beta"), 0u);
}

TEST_F(Search, ASingleAsciiWordIsNeverSplitButAChineseOneIsSplitPerCharacter)
{
    EXPECT_EQ(result_count("alp and ha, a l p h a", "alpha"), 0u);

    // 档 is missing here, and one missing character is enough to drop the file.
    EXPECT_EQ(result_count("设计文", "设计文档"), 0u);
    auto split = only_result("档案\n文字与设计，设计", "设计文档");
    EXPECT_EQ(split.match_type, "all_tokens");
    EXPECT_EQ(split.match_count, 1u); // 档 and 文 once each
    EXPECT_EQ(split.first_match_byte, 0u);
    EXPECT_EQ(split.first_match_line, 1u);

    auto exact = only_result("说明：设计文档在此", "设计文档");
    EXPECT_EQ(exact.match_type, "exact");
    EXPECT_EQ(exact.first_match_byte, 9u);
    EXPECT_EQ(exact.first_match_column, 4u); // columns count characters, not bytes
}

TEST_F(Search, LowerCasingIsFullUnicode)
{
    auto greek = only_result("Η ΟΔΟΣ μας", "\u03BF\u03B4\u03BF\u03C2");
    EXPECT_EQ(greek.first_match_byte, 3u);
    // İ takes two bytes but three once lowered, so the match is at byte 14 of the lowered text and
    // must be mapped back to 13.
    auto dotted = only_result("\u0130stanbul ve \u0130zmir", "i\u0307zmir");
    EXPECT_EQ(dotted.match_count, 1u);
    EXPECT_EQ(dotted.first_match_byte, 13u);
    EXPECT_EQ(result_count("ärger", "ÄRGER"), 1u);
    // A query of nothing but white space finds nothing, even in a file that holds the same spaces;
    // U+3000 counts as white space too.
    EXPECT_EQ(result_count("   ", "   "), 0u);
    EXPECT_TRUE(search_workspace({ folder.write("x.md", "x") }, " \u3000\t").empty());
}

TEST_F(Search, OnlySupportedReadableUtf8FilesUpToFiveMebibytesAreSearched)
{
    // With the six letters of "needle" this makes exactly 5 MiB, the largest size still searched.
    std::string const limit(5 * 1024 * 1024 - 6, 'a');
    std::vector<std::string> const paths {
        folder.write("z-last.md", "needle"),
        folder.write(".hidden/inside.md", "needle"),
        folder.write("node_modules/pkg/readme.md", "needle"),
        folder.write("image.png", "needle"),
        folder.write("notes.zip", "needle"),
        folder.write("bad.md", "needle \xFF"),
        folder.write("big.md", std::string(6 * 1024 * 1024, 'a') + "needle"),
        folder.write("limit.md", limit + "needle"),
        folder.make_folder("folder.md"),
        folder.child("missing.md"),
        folder.write("A-first.TXT", "Needle"),
    };
    auto results = search_workspace(paths, "needle");
    ASSERT_EQ(results.size(), 3u);
    // Results keep the order of the paths given and aren't sorted by name; the extension is
    // lowered but the path keeps its case.
    EXPECT_EQ(results[0].name, "z-last.md");
    EXPECT_EQ(results[1].name, "limit.md");
    EXPECT_EQ(results[2].name, "A-first.TXT");
    EXPECT_EQ(results[2].extension, "txt");
    EXPECT_EQ(results[2].parent_path, folder.path());
    EXPECT_EQ(results[2].path, paths.back());
}

TEST_F(Search, ALongLineGivesASnippetAroundTheMatch)
{
    std::string const before(200, 'b'), after(200, 'c');
    auto result = only_result("intro\n  " + before + "Match" + after + "  \nnext", "match");
    // The cut keeps up to 42 characters before the match and 72 after it.
    EXPECT_EQ(result.snippet, std::string(42, 'b') + "Match" + std::string(72, 'c'));
    EXPECT_EQ(result.first_match_column, 203u);

    // A line of 120 characters is kept whole, trimmed.
    std::string const line = repeat("中", 115);
    // The tabs would make it 122 characters, so the length is taken after trimming.
    EXPECT_EQ(only_result("\t" + line + "query\t\n", "QUERY").snippet, line + "query");
    // One character more and the snippet is cut around the match; the column counts characters.
    auto wide = only_result("head\n" + line + "中query", "QUERY");
    EXPECT_EQ(wide.snippet, repeat("中", 42) + "query");
    // 116 characters stand before the match; counted in bytes it would be column 349.
    EXPECT_EQ(wide.first_match_column, 117u);
}

TEST_F(Search, TheSnippetEndsOnACharacterBoundaryWithinTheMatchLine)
{
    // The first token "x" is followed by wider characters than the rest of the query: the
    // middle part ends after the character it cuts.
    std::string const wide = repeat("中", 130);
    auto cut = only_result("x" + wide + "\n档", "x 档");
    EXPECT_EQ(cut.match_type, "all_tokens");
    // The query is 5 bytes long: from x that reaches into the second 中, which is kept whole, and
    // 72 more follow, making 74 of three bytes each.
    EXPECT_EQ(cut.snippet, "x" + std::string(wide, 0, 3 * 74));

    // The query runs past the end of the line: the middle part stops at the line's end.
    std::string const lead(130, 'a');
    auto clamped = only_result(lead + " tail\nlonger words here", "tail longer words");
    EXPECT_EQ(clamped.match_type, "all_tokens");
    // The 42 characters before the match are 41 a's and the space.
    EXPECT_EQ(clamped.snippet, std::string(41, 'a') + " tail");
}

TEST_F(Search, AnswersThroughTheCommandLineInTheOrderGiven)
{
    std::string const second = folder.write("b/second.md", "Hello world");
    std::string const first = folder.write("first.markdown", "say hello");
    // Leaves the access time alone and sets the modification time, with half a second to show up
    // as .500 in updatedAt.
    struct timespec const times[2] = { { 0, UTIME_OMIT }, { 1700000000, 500000000 } };
    ASSERT_EQ(utimensat(AT_FDCWD, second.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, first.c_str(), times, 0), 0);

    // The answer must follow the request's order, with second.md first. The query is trimmed, and
    // "exact" names a match of the whole query whatever its case, as "Hello" shows.
    auto answer = quillora_call("search_workspace", R"({"filePaths":[")" + second + R"(",")" + first + R"("],"query":" hello "})");
    ASSERT_EQ(answer.exit_code, 0) << answer.err;
    EXPECT_EQ(answer.out,
        R"([{"path":")" + second + R"(","name":"second.md","parentPath":")" + folder.path() + R"(/b","extension":"md",)"
        R"("matchType":"exact","matchCount":1,"firstMatchLine":1,"firstMatchColumn":1,"firstMatchByte":0,)"
        R"("snippet":"Hello world","updatedAt":"2023-11-14T22:13:20.500+00:00"},)"
        R"({"path":")" + first + R"(","name":"first.markdown","parentPath":")" + folder.path() + R"(","extension":"markdown",)"
        R"("matchType":"exact","matchCount":1,"firstMatchLine":1,"firstMatchColumn":5,"firstMatchByte":4,)"
        R"("snippet":"say hello","updatedAt":"2023-11-14T22:13:20.500+00:00"}])" "\n");

    EXPECT_EQ(quillora_call("search_workspace", R"({"filePaths":[],"query":"x"})").out, "[]\n");
    // A path that isn't a string refuses the whole request with exit code 2, and the message names
    // the key.
    auto rejected = quillora_call("search_workspace", R"({"filePaths":["/a.md",3],"query":"x"})");
    EXPECT_EQ(rejected.exit_code, 2);
    EXPECT_NE(rejected.err.find("filePaths"), std::string::npos) << rejected.err;
}

// Files searched in parallel and queries found without lowering each file must answer exactly
// what one thread lowering every file answers, on content made to trip them: both cases,
// characters that lower to ASCII or change length, Chinese, bad UTF-8, long lines, and
// every kind of file the search skips.
TEST_F(Search, ParallelAndUnloweredSearchesAnswerWhatThePlainAlgorithmAnswers)
{
    std::vector<std::string> const pieces { "release", "RELEASE", "Release", "kernel", "KERNEL", "设计", "设", "计划", " ", "\n",
        "\xE2\x84\xAA" "ernel", "\xC4\xB0" "stanbul", "istanbul", "ΟΔΟΣ", "σ", "ärger", "Ä", "a b", "x", "\xFF", "中文 Note",
        "e\xCC\x81", "— “quoted”", std::string(150, 'w') };
    std::mt19937 random(16);
    std::vector<std::string> paths;
    for (int file = 0; file < 400; ++file) {
        std::string text;
        for (std::size_t i = random() % 300; i > 0; --i)
            text += pieces[random() % pieces.size()];
        paths.push_back(folder.write("notes/" + std::to_string(file) + (file % 7 ? ".md" : ".txt"), text));
    }
    paths.push_back(folder.write("big.md", std::string(6 * 1024 * 1024, 'a') + "release"));
    paths.push_back(folder.write("node_modules/x.md", "release"));
    paths.push_back(folder.write("image.png", "release"));
    paths.push_back(folder.make_folder("folder.md"));
    paths.push_back(folder.child("missing.md"));
    // The first path comes twice, so the searches must agree on duplicates too.
    paths.push_back(paths.front());

    for (char const* query : { "release", "Release", "RELEASE", "kernel", "KERNEL 设计", "设计", "设计 计划", "ki", "k", "İstanbul",
             "istanbul", "σ", "οδος", "a b", "中文 note", "Ä", "ärger x", "e\xCC\x81", "“quoted”", "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww" }) {
        // The reference: one thread, lowering each file. The next run changes only the lowering
        // and the last one adds threads, so which check fails tells which of the two differs.
        // Comparing JSON covers the order and each field at once.
        std::string const plain = to_compact_json(search_workspace(paths, query, SearchOptions { .threads = 1, .always_lower = true }));
        EXPECT_EQ(to_compact_json(search_workspace(paths, query, SearchOptions { .threads = 1 })), plain) << query;
        EXPECT_EQ(to_compact_json(search_workspace(paths, query, SearchOptions { .threads = 3 })), plain) << query;
    }
}
