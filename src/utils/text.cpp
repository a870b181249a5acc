#include "utils/text.h"

#include <cstdint>

namespace quillora {

namespace {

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

}

std::string Utf8Error::describe() const
{
    if (length)
        return "invalid utf-8 sequence of " + std::to_string(*length) + " bytes from index " + std::to_string(valid_up_to);
    return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to);
}

std::optional<Utf8Error> first_utf8_error(std::string_view bytes)
{
    std::size_t index = 0;
    while (index < bytes.size()) {
        // ASCII runs are the common case in notes; skip them eight bytes at a time.
        while (index + 8 <= bytes.size()) {
            std::uint64_t word;
            __builtin_memcpy(&word, bytes.data() + index, 8);
            if (word & 0x8080808080808080ull)
                break;
            index += 8;
        }
        if (index >= bytes.size())
            break;
        std::size_t invalid_length = 0;
        std::size_t length = valid_character_length(bytes, index, invalid_length);
        if (length == 0) {
            if (invalid_length == 0)
                return Utf8Error { index, std::nullopt };
            return Utf8Error { index, invalid_length };
        }
        index += length;
    }
    return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) { return !first_utf8_error(bytes).has_value(); }

std::string to_utf8_lossy(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    std::size_t index = 0;
    while (index < bytes.size()) {
        std::size_t invalid_length = 0;
        std::size_t length = valid_character_length(bytes, index, invalid_length);
        if (length > 0) {
            text.append(bytes.substr(index, length));
            index += length;
        } else {
            text.append("\xEF\xBF\xBD");
            // An input that ends inside a character is one replacement for the rest.
            index = invalid_length == 0 ? bytes.size() : index + invalid_length;
        }
    }
    return text;
}

}

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <vector>

namespace quillora {

std::string to_lower_unicode(std::string_view text)
{
    bool ascii = true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return lower;
    }

    std::string valid = to_utf8_lossy(text);
    UErrorCode status = U_ZERO_ERROR;
    int32_t utf16_length = 0;
    u_strFromUTF8(nullptr, 0, &utf16_length, valid.data(), static_cast<int32_t>(valid.size()), &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> source(static_cast<size_t>(utf16_length) + 1);
    u_strFromUTF8(source.data(), utf16_length + 1, &utf16_length, valid.data(), static_cast<int32_t>(valid.size()), &status);

    std::vector<UChar> lowered(static_cast<size_t>(utf16_length) * 3 + 1);
    status = U_ZERO_ERROR;
    int32_t lowered_length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()), source.data(),
        utf16_length, "", &status);

    std::string result(static_cast<size_t>(lowered_length) * 3 + 1, '\0');
    int32_t result_length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &result_length, lowered.data(), lowered_length, &status);
    result.resize(static_cast<size_t>(result_length));
    return result;
}

}

#include <unicode/uchar.h>

namespace quillora {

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

}
