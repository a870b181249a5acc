#include "utils/text.h"

#include "utils/byte_blocks.h"
#include "utils/utf8_blocks.h"

#include <algorithm>
#include <cstdint>

namespace quillora {

namespace {

using namespace byte_blocks;

// Length of the valid character starting at bytes[index], or 0 with `invalid_length` set to
// the size of the maximal invalid subpart (0 when the input ends inside the character).
std::size_t valid_character_length(std::string_view bytes, std::size_t index, std::size_t& invalid_length)
{
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char const lead = byte(index);
    if (lead < 0x80)
        return 1;

    std::size_t needed;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        invalid_length = 1;
        return 0;
    }

    for (std::size_t k = 1; k <= needed; ++k) {
        if (index + k >= bytes.size()) {
            invalid_length = 0;
            return 0;
        }
        unsigned char const next = byte(index + k);
        unsigned char const lower = k == 1 ? low : 0x80;
        unsigned char const upper = k == 1 ? high : 0xBF;
        if (next < lower || next > upper) {
            invalid_length = k;
            return 0;
        }
    }
    return needed + 1;
}

// The length of the character at bytes[index] when it has one of the shapes of nearly all
// text beyond ASCII, checked inline: two bytes, or three led by other than E0 and ED (whose
// second bytes are narrower). 0 leaves the decision to valid_character_length.
[[gnu::always_inline]] inline std::size_t common_character_length(std::string_view bytes, std::size_t index)
{
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto const is_continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    unsigned char const lead = byte(index);
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && index + 2 < bytes.size() && is_continuation(index + 1)
        && is_continuation(index + 2))
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF && index + 1 < bytes.size() && is_continuation(index + 1))
        return 2;
    return 0;
}

bool is_cjk_lead(unsigned char byte) { return byte >= 0xE3 && byte <= 0xE9; }

// Checks a block of bytes at once when it holds only ASCII and the characters of U+3000 to
// U+9FFF (leads E3 to E9, never overlong or surrogates), as mixed Chinese and English text
// does. Answers how many bytes from `index` are valid whole characters of that kind (up to the
// last character boundary of the block), or 0 when the block needs the byte-wise check.
// `index` must be a character boundary at least two bytes into the text.
[[gnu::always_inline]] inline std::size_t simple_block_length(unsigned char const* text, std::size_t index)
{
    // As signed bytes, ASCII is 0 to 127, continuation bytes -128 to -65 and the leads E3 to
    // E9 are -29 to -23: single signed comparisons tell them apart.
    auto const are_cjk_leads = [](Block block) { return (block > -30) & (block < -22); };
    Block const block = load_block(text + index);
    // Continuations are where one or two bytes earlier there is a lead, and only there.
    auto const expected_continuation = are_cjk_leads(load_block(text + index - 1)) | are_cjk_leads(load_block(text + index - 2));
    auto const continuation = block < -64;
    auto const fine = ((block >= 0) | are_cjk_leads(block) | continuation) & (continuation == expected_continuation);
    if (!all_set(fine))
        return 0;
    // A character that begins in the last two bytes ends in the next block.
    if (is_cjk_lead(text[index + block_size - 2]))
        return block_size - 2;
    if (is_cjk_lead(text[index + block_size - 1]))
        return block_size - 1;
    return block_size;
}

// The walk shared by validation and lower-casing: runs of ASCII and CJK text go to
// `on_block(index, length)` a block at a time, every other character to
// `on_character(index, length)`. Answers the first invalid sequence, if any.
template<typename OnBlock, typename OnCharacter>
[[gnu::always_inline]] inline std::optional<Utf8Error> walk_utf8(std::string_view bytes, OnBlock&& on_block, OnCharacter&& on_character)
{
    auto const* const text = reinterpret_cast<unsigned char const*>(bytes.data());
    std::size_t index = 0;
    while (index < bytes.size()) {
        // A loop of its own keeps the block constants in registers.
        while (index >= 2 && index + block_size <= bytes.size()) {
            std::size_t const length = simple_block_length(text, index);
            if (length == 0)
                break;
            on_block(index, length);
            index += length;
        }
        // Byte-wise through the block that failed (or the first two bytes, which the block
        // check looks back on, or the tail), finishing the character that crosses its end.
        std::size_t const scalar_end = std::min(index < 2 ? 2 : index + block_size, bytes.size());
        while (index < scalar_end) {
            std::size_t length = text[index] < 0x80 ? 1 : common_character_length(bytes, index);
            std::size_t invalid_length = 0;
            if (length == 0 && (length = valid_character_length(bytes, index, invalid_length)) == 0) {
                if (invalid_length == 0)
                    return Utf8Error { index, std::nullopt };
                return Utf8Error { index, invalid_length };
            }
            on_character(index, length);
            index += length;
        }
    }
    return std::nullopt;
}

}

std::string Utf8Error::describe() const
{
    if (length)
        return "invalid utf-8 sequence of " + std::to_string(*length) + " bytes from index " + std::to_string(valid_up_to);
    return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to);
}

QUILLORA_WIDE_VECTOR_CLONES std::optional<Utf8Error> first_utf8_error(std::string_view bytes)
{
    return walk_utf8(bytes, [](std::size_t, std::size_t) { }, [](std::size_t, std::size_t) { });
}

bool is_valid_utf8(std::string_view bytes)
{
    if (auto valid = valid_utf8_by_blocks(bytes))
        return *valid;
    return !first_utf8_error(bytes).has_value();
}

std::string to_utf8_lossy(std::string_view bytes)
{
    std::string text;
    while (auto error = first_utf8_error(bytes)) {
        text.append(bytes.substr(0, error->valid_up_to));
        text.append("\xEF\xBF\xBD");
        // An input that ends inside a character is one replacement for the rest.
        if (!error->length)
            return text;
        bytes.remove_prefix(error->valid_up_to + *error->length);
    }
    text.append(bytes);
    return text;
}

}

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

namespace quillora {

std::string to_lower_ascii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

namespace {

// The only context-dependent lower-casing of the root locale: final or medial sigma.
constexpr char32_t capital_sigma = 0x03A3;
// The only character whose full lower case is two characters: i and a combining dot above.
constexpr char32_t capital_i_with_dot = 0x0130;

char* append_utf8(char32_t code_point, char* out)
{
    if (code_point < 0x80) {
        *out++ = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code_point >> 6));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code_point >> 12));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code_point >> 18));
        *out++ = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return out;
}

// ICU's full lower-casing of the whole text, for text that needs context.
std::string_view lower_with_icu(std::string_view text, std::string& buffer)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t utf16_length = 0;
    u_strFromUTF8(nullptr, 0, &utf16_length, text.data(), static_cast<int32_t>(text.size()), &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> source(static_cast<size_t>(utf16_length) + 1);
    u_strFromUTF8(source.data(), utf16_length + 1, &utf16_length, text.data(), static_cast<int32_t>(text.size()), &status);

    std::vector<UChar> lowered(static_cast<size_t>(utf16_length) * 3 + 1);
    status = U_ZERO_ERROR;
    int32_t lowered_length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(),
        utf16_length, "", &status);

    std::size_t const needed = static_cast<size_t>(lowered_length) * 3 + 1;
    if (buffer.size() < needed)
        buffer.resize(needed);
    int32_t result_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(buffer.data(), static_cast<int32_t>(buffer.size()), &result_length, lowered.data(), lowered_length, &status);
    return std::string_view(buffer.data(), static_cast<size_t>(result_length));
}

}

QUILLORA_WIDE_VECTOR_CLONES std::optional<std::string_view> lower_valid_utf8_into(std::string_view bytes, std::string& buffer)
{
    // No character's lower case is more than one and a half times as long; the slack takes
    // whole-block stores near the end.
    std::size_t const capacity = bytes.size() + bytes.size() / 2 + block_size;
    if (buffer.size() < capacity)
        buffer.resize(capacity);
    auto const* const text = reinterpret_cast<unsigned char const*>(bytes.data());
    char* out = buffer.data();
    bool needs_context = false;
    auto const lower_block = [&](std::size_t index, std::size_t length) {
        Block const block = load_block(text + index);
        Block const lowered = block + (((block > 'A' - 1) & (block < 'Z' + 1)) & 0x20);
        __builtin_memcpy(out, &lowered, block_size);
        out += length;
    };
    auto const lower_character = [&](std::size_t index, std::size_t length) {
        unsigned char const lead = text[index];
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
            return;
        }
        // U+3000 to U+9FFF (CJK punctuation, kana, ideographs) have no case.
        if (length == 3 && is_cjk_lead(lead)) {
            __builtin_memcpy(out, text + index, 3);
            out += 3;
            return;
        }
        std::size_t next = index;
        char32_t const code_point = next_code_point(bytes, next);
        needs_context |= code_point == capital_sigma;
        if (code_point == capital_i_with_dot) {
            out = append_utf8('i', out);
            out = append_utf8(0x0307, out);
        } else {
            out = append_utf8(static_cast<char32_t>(u_tolower(static_cast<UChar32>(code_point))), out);
        }
    };
    if (walk_utf8(bytes, lower_block, lower_character))
        return std::nullopt;
    if (needs_context)
        return lower_with_icu(bytes, buffer);
    return std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
}

std::string to_lower_unicode(std::string_view text)
{
    std::string buffer;
    auto lowered = lower_valid_utf8_into(text, buffer);
    if (lowered)
        return std::string(*lowered);
    std::string const valid = to_utf8_lossy(text);
    return std::string(*lower_valid_utf8_into(valid, buffer));
}

bool is_unicode_whitespace(char32_t code_point)
{
    if (code_point < 0x80)
        return code_point == ' ' || (code_point >= 0x09 && code_point <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

char32_t next_code_point(std::string_view bytes, std::size_t& index)
{
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char const lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code_point = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && index + k < bytes.size(); ++k)
        code_point = (code_point << 6) | (byte(index + k) & 0x3F);
    index += length;
    return code_point;
}

std::string_view trim_unicode_whitespace(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!is_unicode_whitespace(next_code_point(text, next)))
            break;
        start = next;
    }
    std::size_t end = text.size();
    while (end > start) {
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
            --begin;
        std::size_t probe = begin;
        if (!is_unicode_whitespace(next_code_point(text, probe)))
            break;
        end = begin;
    }
    return text.substr(start, end - start);
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t index = 0;
    std::optional<std::size_t> piece_start;
    while (index < text.size()) {
        std::size_t next = index;
        bool const space = is_unicode_whitespace(next_code_point(text, next));
        if (!space && !piece_start)
            piece_start = index;
        else if (space && piece_start) {
            pieces.push_back(text.substr(*piece_start, index - *piece_start));
            piece_start.reset();
        }
        index = next;
    }
    if (piece_start)
        pieces.push_back(text.substr(*piece_start));
    return pieces;
}

}
