/*
 * Searches text for an already lowered literal without lowering the text.
 * `CaselessLiteral::create` vets the literal and picks two of its bytes that are rare in notes;
 * `find` and `count` then scan for those two a block at a time and compare in full only where both
 * fit. `lowering_may_add` is a separate scan, by which a caller learns whether the result may fall
 * short of a search in lowered text.
 */
#include "commands/caseless_literal.h"

#include "utils/byte_blocks.h"

#include <cstdint>

namespace quillora {

namespace {

using namespace byte_blocks;

bool is_ascii_lower(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }

unsigned char fold_ascii(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte; }

// Roughly how often a byte turns up in notes of mixed English and Chinese, per thousand; a
// letter counts both its cases. Only the order matters.
unsigned byte_frequency(unsigned char byte)
{
    static constexpr unsigned letters[26] = {
        82, 15, 28, 43, 127, 22, 20, 61, 70, 2, 8, 40, 24, 67, 75, 19, 1, 60, 63, 91, 28, 10, 24, 2, 20, 1,
    };
    if (is_ascii_lower(byte))
        return letters[byte - 'a'];
    if (byte == ' ')
        return 180;
    if (byte >= 0xE3 && byte <= 0xE9) // leads of CJK characters
        return 60;
    return byte >= 0x80 ? 15 : 10;
}

bool is_caseless_unique_lead(unsigned char byte) { return byte >= 0xE3 && byte <= 0xE9; }

// Whether every character is ASCII or in U+3000 to U+9FFF (three bytes led by E3 to E9).
bool holds_only_supported_characters(std::string_view text)
{
    // The lead byte alone decides, as E3 80 80 is U+3000 and E9 BF BF is U+9FFF. Continuation
    // bytes are skipped unchecked, so the text is taken to be valid UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        auto const lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
        } else if (is_caseless_unique_lead(lead)) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

unsigned char upper_ascii(unsigned char byte) { return is_ascii_lower(byte) ? byte - ('a' - 'A') : byte; }

// The caller makes sure that `lowered` fits in the text from `at` on. Only the text is folded, so
// a capital in the literal would never match.
bool matches_caseless_at(std::string_view text, std::size_t at, std::string_view lowered)
{
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        if (fold_ascii(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(lowered[i]))
            return false;
    }
    return true;
}

// Tests a block of places at once for the two rare bytes in either case, and compares the
// whole literal only where both are there.
QUILLORA_WIDE_VECTOR_CLONES std::optional<std::size_t> find_caseless(
    std::string_view text, std::size_t from, std::string_view lowered, std::size_t rare_offset, std::size_t second_offset)
{
    auto const rare = static_cast<unsigned char>(lowered[rare_offset]);
    auto const second = static_cast<unsigned char>(lowered[second_offset]);
    Block const rare_lower = splat(static_cast<char>(rare));
    // A byte that is no letter is its own upper case, which makes both comparisons the same.
    Block const rare_upper = splat(static_cast<char>(upper_ascii(rare)));
    Block const second_lower = splat(static_cast<char>(second));
    Block const second_upper = splat(static_cast<char>(upper_ascii(second)));
    std::size_t at = from;
    // The literal must fit even at the block's last place, which also keeps both loads inside the
    // text. With blocks of 32 bytes and a literal of 4, `at` may reach `text.size() - 35`.
    for (; at + lowered.size() - 1 + block_size <= text.size(); at += block_size) {
        Block const at_rare = load_block(text.data() + at + rare_offset);
        Block const at_second = load_block(text.data() + at + second_offset);
        auto const both = ((at_rare == rare_lower) | (at_rare == rare_upper)) & ((at_second == second_lower) | (at_second == second_upper));
        // Takes the lowest set bit and then clears it, so places are tried from left to right and
        // the first match is the earliest. Bits 2 and 4 stand for `at + 2` and `at + 4`.
        for (std::uint32_t hits = byte_bits(both); hits; hits &= hits - 1) {
            std::size_t const place = at + static_cast<std::size_t>(__builtin_ctz(hits));
            if (matches_caseless_at(text, place, lowered))
                return place;
        }
    }
    // Fewer than a block of places are left here, or the text was too short for a block at all. A
    // `from` too near the end finds nothing.
    for (; at + lowered.size() <= text.size(); ++at) {
        if (matches_caseless_at(text, at, lowered))
            return at;
    }
    return std::nullopt;
}

// Whether the text holds U+0130 (C4 B0) or U+212A (E2 84 AA), in one pass.
QUILLORA_WIDE_VECTOR_CLONES bool holds_character_lowering_to_ascii(std::string_view text)
{
    auto const at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto const found_at = [&](std::size_t i) {
        return (at(i) == 0xC4 && at(i + 1) == 0xB0) || (i >= 1 && at(i - 1) == 0xE2 && at(i) == 0x84 && at(i + 1) == 0xAA);
    };
    // Only C4 B0 can be found at 0; E2 84 AA is recognised at its middle byte, so at 1 or later.
    if (text.size() >= 2 && found_at(0))
        return true;
    // From 1 on, so that the E2 before 84 AA can be looked at one byte back.
    std::size_t i = 1;
    // The block loaded one byte ahead ends at `i + block_size`, which must still be inside the
    // text.
    for (; i + 1 + block_size <= text.size(); i += block_size) {
        Block const before = load_block(text.data() + i - 1);
        Block const first = load_block(text.data() + i);
        Block const second = load_block(text.data() + i + 1);
        auto const pairs = ((first == splat('\xC4')) & (second == splat('\xB0')))
            | ((before == splat('\xE2')) & (first == splat('\x84')) & (second == splat('\xAA')));
        if (byte_bits(pairs))
            return true;
    }
    for (; i + 1 < text.size(); ++i) {
        if (found_at(i))
            return true;
    }
    return false;
}

}

std::optional<CaselessLiteral> CaselessLiteral::create(std::string_view lowered)
{
    if (lowered.empty() || !holds_only_supported_characters(lowered))
        return std::nullopt;
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(lowered[i]); };
    std::size_t rare = 0;
    for (std::size_t i = 1; i < lowered.size(); ++i) {
        // Strictly less, so the earliest of equally rare bytes is kept.
        if (byte_frequency(byte(i)) < byte_frequency(byte(rare)))
            rare = i;
    }
    std::size_t second = rare;
    for (std::size_t i = 0; i < lowered.size(); ++i) {
        // Looks for the rarest byte of a different value, since testing the same value twice
        // filters little. For "the" the weights are 91, 61 and 127, so h comes first and t second.
        // In "aaa" there is no other value, and both offsets stay 0.
        if (byte(i) != byte(rare) && (second == rare || byte_frequency(byte(i)) < byte_frequency(byte(second))))
            second = i;
    }
    bool const has_i_or_k = lowered.find_first_of("ik") != std::string_view::npos;
    return CaselessLiteral(std::string(lowered), rare, second, has_i_or_k);
}

std::optional<std::size_t> CaselessLiteral::find(std::string_view text, std::size_t from) const
{
    return find_caseless(text, from, m_lowered, m_rare_offset, m_second_offset);
}

CaselessLiteral::Occurrences CaselessLiteral::count(std::string_view text) const
{
    Occurrences occurrences { 0, 0 };
    // Resumes after the whole match, so "aa" is counted once in "aaa" and twice in "aaaa".
    // `create` refuses an empty literal, which would never advance here.
    for (auto found = find(text); found; found = find(text, *found + m_lowered.size())) {
        if (occurrences.count++ == 0)
            occurrences.first = *found;
    }
    return occurrences;
}

bool CaselessLiteral::lowering_may_add(std::string_view text) const
{
    // Spares the scan for literals that neither character could add to.
    if (!m_has_i_or_k)
        return false;
    return holds_character_lowering_to_ascii(text);
}

}
