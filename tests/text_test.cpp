/*
 * Holds the UTF-8 checks, lower-casing, trimming and splitting to fixed samples first and then to
 * ICU. The helpers in the second half build input and compute reference answers with ICU's own
 * routines; the last three tests run the functions under test on the same bytes and demand equal
 * results. Both random tests use fixed seeds, so a failing round comes back on the next run.
 */
#include "utils/text.h"

#include <gtest/gtest.h>

using namespace quillora;

TEST(Utf8, ErrorsNameTheFailingIndexLikeTheDecoder)
{
    struct Case {
        std::string bytes;
        char const* expected;
    };
    // A null expected text means valid input. E2 82 is the start of a three-byte character: at the
    // end of the input it is incomplete, but before x it is an invalid sequence of 2 bytes. ED A0
    // would begin a surrogate, which UTF-8 forbids, so only the ED counts as the bad part.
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
    // The two bytes E2 82 belong to one unfinished character, so they give one U+FFFD and not two.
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

TEST(UnicodeText, SplittingAtWhiteSpaceDropsEmptyPieces)
{
    EXPECT_EQ(split_unicode_whitespace("  alpha\u3000beta\t gamma "), (std::vector<std::string_view> { "alpha", "beta", "gamma" }));
    EXPECT_TRUE(split_unicode_whitespace(" \u2003 ").empty());
    // The ASCII version leaves Ä alone, where to_lower_unicode would lower it.
    EXPECT_EQ(to_lower_ascii("HTTPS://Ä.COM"), "https://Ä.com");
}

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <random>

namespace {

std::string utf8_of(char32_t code_point)
{
    // U8_APPEND_UNSAFE checks neither the room nor the code point. Four bytes hold the longest
    // form, and callers must leave out surrogates.
    char bytes[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(code_point));
    return std::string(bytes, static_cast<std::size_t>(length));
}

// ICU's own full lower-casing, the rule the fast paths must reproduce.
std::string icu_lower(std::string const& text)
{
    // Text of n UTF-8 bytes needs at most n UTF-16 units, plus one for the terminator.
    // Lower-casing gets room for three times that, and the way back to UTF-8 takes at most 3 bytes
    // a unit.
    std::vector<UChar> source(text.size() + 1), lowered(text.size() * 3 + 8);
    int32_t source_length = 0, lowered_length = 0, result_length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), static_cast<int32_t>(source.size()), &source_length, text.data(), static_cast<int32_t>(text.size()), &status);
    lowered_length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(), source_length, "", &status);
    std::string result(static_cast<std::size_t>(lowered_length) * 3 + 1, '\0');
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &result_length, lowered.data(), lowered_length, &status);
    // ICU calls return at once when status already holds a failure, so one check covers all three.
    EXPECT_TRUE(U_SUCCESS(status));
    result.resize(static_cast<std::size_t>(result_length));
    return result;
}

// Where a byte-wise decoder first fails, as the reference for the block-wise validator.
std::optional<std::size_t> icu_first_invalid(std::string const& bytes)
{
    int32_t index = 0;
    while (index < static_cast<int32_t>(bytes.size())) {
        int32_t const start = index;
        UChar32 c;
        U8_NEXT(bytes.data(), index, static_cast<int32_t>(bytes.size()), c);
        if (c < 0)
            return static_cast<std::size_t>(start);
    }
    return std::nullopt;
}

// Texts of mixed pieces, long enough to go through the sixteen-byte blocks.
std::string random_text(std::mt19937& random, std::vector<std::string> const& pieces, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += pieces[random() % pieces.size()];
    return text;
}

}

TEST(UnicodeText, LowerCasingOfEveryCharacterMatchesIcu)
{
    std::string buffer;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string const text = utf8_of(c);
        auto lowered = quillora::lower_valid_utf8_into(text, buffer);
        ASSERT_TRUE(lowered.has_value()) << std::hex << static_cast<std::uint32_t>(c);
        // U+0130 reaches the bound tested next: 2 bytes become 3, and 3 * 2 equals 2 * 3.
        ASSERT_EQ(*lowered, icu_lower(text)) << std::hex << static_cast<std::uint32_t>(c);
        // The output buffer is sized on this bound.
        ASSERT_LE(lowered->size() * 2, text.size() * 3) << std::hex << static_cast<std::uint32_t>(c);
    }
}

// Single characters cannot show rules that look at neighbours, such as the final sigma. The pieces
// also change length: the Kelvin sign shrinks from 3 bytes to 1 and Ⱥ grows from 2 to 3.
TEST(UnicodeText, LowerCasingOfMixedTextMatchesIcu)
{
    std::vector<std::string> const pieces { "a", "Z", "Hello ", "README", "笔记", "中文。", "ア", "İ", "Σ", "ΟΔΟΣ ", "σ",
        "\u212A", "ß", "Ⱥ", "É", "é", "\u0301", "😀", " ", "\n", "Straße", "\u3000", "\uFF21" };
    std::mt19937 random(7);
    std::string buffer;
    for (int round = 0; round < 3000; ++round) {
        std::string const text = random_text(random, pieces, 1 + random() % 40);
        auto lowered = quillora::lower_valid_utf8_into(text, buffer);
        ASSERT_TRUE(lowered.has_value()) << text;
        ASSERT_EQ(*lowered, icu_lower(text)) << text;
        ASSERT_EQ(quillora::to_lower_unicode(text), *lowered);
    }
    EXPECT_EQ(quillora::to_lower_unicode("AB\xFF"), "ab\xEF\xBF\xBD"); // lossy first
}

TEST(Utf8, BlockWiseValidationFindsTheSameFirstErrorAsByteWiseDecoding)
{
    std::vector<std::string> const valid { "abc ", "Hello world ", "笔记", "中文内容。", "é", "😀", "\xEE\x80\x80", "\xE0\xA0\x80", "\xED\x9F\xBF" };
    std::vector<std::string> const broken { "\x80", "\xE4\xB8", "\xE4", "\xC3", "\xED\xA0\x80", "\xE0\x80\x80", "\xC0\xAF", "\xF5\x80\x80\x80", "\xE4\xE4\xB8\xAD" };
    std::mt19937 random(11);
    std::string buffer;
    for (int round = 0; round < 4000; ++round) {
        std::string text = random_text(random, valid, 4 + random() % 30);
        // Odd rounds insert a broken piece at a random byte, perhaps inside a character, so the
        // first error need not be at that place. With 80 put between the C3 A9 of é, C3 80 is a
        // whole character and A9 fails. Hence the expected index comes from ICU.
        if (round % 2)
            text.insert(random() % (text.size() + 1), broken[random() % broken.size()]);
        auto const expected = icu_first_invalid(text);
        auto const error = quillora::first_utf8_error(text);
        ASSERT_EQ(error.has_value(), expected.has_value()) << text;
        if (expected) {
            ASSERT_EQ(error->valid_up_to, *expected) << text;
        }
        ASSERT_EQ(quillora::lower_valid_utf8_into(text, buffer).has_value(), !expected.has_value()) << text;
        ASSERT_EQ(quillora::is_valid_utf8(text), !expected.has_value()) << text;
    }
}
