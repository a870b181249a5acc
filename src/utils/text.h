#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// Where a byte string stops being valid UTF-8. `length` is the size of the invalid sequence,
// or absent when the input ends inside a character.
struct Utf8Error {
    std::size_t valid_up_to;
    std::optional<std::size_t> length;

    // "invalid utf-8 sequence of 1 bytes from index 5" / "incomplete utf-8 byte sequence from index 5"
    std::string describe() const;
};

std::optional<Utf8Error> first_utf8_error(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Invalid sequences become U+FFFD, one per maximal invalid subpart.
std::string to_utf8_lossy(std::string_view bytes);

}

namespace quillora {

// Full Unicode lower-casing in the root locale (SpecialCasing, final sigma). Invalid UTF-8
// is lowered as its lossy form.
std::string to_lower_unicode(std::string_view text);

// The same lower-casing, written into `buffer`, of bytes that are valid UTF-8; absent when they
// are not. `buffer` grows as needed and keeps its size, so lowering many texts reuses one
// allocation; the answer views it. ASCII and CJK take fast paths, and ICU is asked only for
// text that needs context.
std::optional<std::string_view> lower_valid_utf8_into(std::string_view bytes, std::string& buffer);

// Lower-cases ASCII letters only; every other byte stays.
std::string to_lower_ascii(std::string_view text);

}

namespace quillora {

// Unicode White_Space, by code point.
bool is_unicode_whitespace(char32_t code_point);

// Removes leading and trailing Unicode white space.
std::string_view trim_unicode_whitespace(std::string_view text);

// The pieces of valid UTF-8 text between runs of Unicode white space.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

// Decodes the character at bytes[index] of valid UTF-8 and advances index past it.
char32_t next_code_point(std::string_view bytes, std::size_t& index);

}
