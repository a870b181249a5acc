#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// A lower-cased search text found in text that is not lowered, with ASCII letters matching
// either case. It holds only ASCII and characters of U+3000 to U+9FFF, which have no case
// and which no other character lowers to. In valid UTF-8 without U+0130 and U+212A (the two
// characters beyond ASCII whose lower case is ASCII), its occurrences are then exactly those
// of the text in the lowered content, character for character, so a search need not lower
// the content at all.
class CaselessLiteral {
public:
    // Absent when `lowered` holds characters this cannot stand in for.
    static std::optional<CaselessLiteral> create(std::string_view lowered);

    std::optional<std::size_t> find(std::string_view text, std::size_t from = 0) const;

    struct Occurrences {
        std::size_t count;
        std::size_t first;
    };
    // Non-overlapping occurrences and where the first one is; a count of 0 when there is none.
    Occurrences count(std::string_view text) const;

    // Whether lowering `text` could make occurrences this does not see: the literal holds an
    // i or a k, and the text U+0130 or U+212A.
    bool lowering_may_add(std::string_view text) const;

private:
    CaselessLiteral(std::string lowered, std::size_t rare_offset, std::size_t second_offset, bool has_i_or_k)
        : m_lowered(std::move(lowered)), m_rare_offset(rare_offset), m_second_offset(second_offset), m_has_i_or_k(has_i_or_k)
    {
    }

    std::string m_lowered;
    // The two bytes tested first at each place, picked for being rare in text.
    std::size_t m_rare_offset;
    std::size_t m_second_offset;
    bool m_has_i_or_k;
};

}
