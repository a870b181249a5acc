#include "utils/text.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(Utf8, ErrorsNameTheFailingIndexLikeTheDecoder)
{
    struct Case {
        std::string bytes;
        char const* expected;
    };
    Case const cases[] = {
        { "hello", nullptr },
        { "abcde\x80", "invalid utf-8 sequence of 1 bytes from index 5" },
        { "ab\xE2\x82", "incomplete utf-8 byte sequence from index 2" },
        { "ab\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 2" },
        { "\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0" },
        { "\xF0\x9F\x98\x80 ok", nullptr },
        { "12345678\xC3", "incomplete utf-8 byte sequence from index 8" },
    };
    for (auto const& c : cases) {
        auto error = first_utf8_error(c.bytes);
        if (!c.expected)
            EXPECT_FALSE(error.has_value()) << c.bytes;
        else
            EXPECT_EQ(error ? error->describe() : "", c.expected) << c.bytes;
    }
}

TEST(Utf8, LossyConversionReplacesEachMaximalInvalidPart)
{
    EXPECT_EQ(to_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_utf8_lossy("a\xE2\x82" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(to_utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");
    EXPECT_EQ(to_utf8_lossy("笔记"), "笔记");
}

TEST(UnicodeText, LowerCasingFollowsSpecialCasing)
{
    EXPECT_EQ(to_lower_unicode("README.MD"), "readme.md");
    EXPECT_EQ(to_lower_unicode("\xC4\xB0"), "i\xCC\x87");          // U+0130 becomes i + combining dot
    EXPECT_EQ(to_lower_unicode("ΟΔΟΣ"), "οδος");                    // final sigma
    EXPECT_EQ(to_lower_unicode("Ärger"), "ärger");
}

TEST(UnicodeText, TrimmingRemovesUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(trim_unicode_whitespace("\u3000 笔记\t\n"), "笔记");
    EXPECT_EQ(trim_unicode_whitespace("\u00A0a b\u2003"), "a b");
    EXPECT_EQ(trim_unicode_whitespace(" \u200B "), "\u200B"); // zero width space is not White_Space
    EXPECT_EQ(trim_unicode_whitespace("   "), "");
}
