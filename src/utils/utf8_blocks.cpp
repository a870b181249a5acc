#include "utils/utf8_blocks.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>

namespace quillora {

#if defined(__x86_64__)

namespace {

// The table-lookup validation of UTF-8 (Keiser and Lemire, "Validating UTF-8 in less than one
// instruction per byte"): every byte is classified by the high nibble of the byte before it,
// the low nibble of the byte before it and its own high nibble; a bit set in all three names
// an error. Whether a byte must continue a three- or four-byte character is checked apart.
constexpr std::uint8_t too_short = 1 << 0;      // 11______ 0_______ or 11______ 11______
constexpr std::uint8_t too_long = 1 << 1;       // 0_______ 10______
constexpr std::uint8_t overlong_3 = 1 << 2;     // 11100000 100_____
constexpr std::uint8_t too_large = 1 << 3;      // 11110100 1001____ and above
constexpr std::uint8_t surrogate = 1 << 4;      // 11101101 101_____
constexpr std::uint8_t overlong_2 = 1 << 5;     // 1100000_ 10______
constexpr std::uint8_t too_large_1000 = 1 << 6; // 11110101 1000____ and above
constexpr std::uint8_t overlong_4 = 1 << 6;     // 11110000 1000____
constexpr std::uint8_t two_continuations = 1 << 7; // 10______ 10______
constexpr std::uint8_t carry = too_short | too_long | two_continuations;

using Vector = __m256i;

[[gnu::target("avx2")]] inline Vector table(std::uint8_t const (&entries)[16])
{
    __m128i const half = _mm_loadu_si128(reinterpret_cast<__m128i const*>(entries));
    return _mm256_broadcastsi128_si256(half);
}

[[gnu::target("avx2")]] inline Vector high_nibbles(Vector bytes) { return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F)); }

// The bytes of `input` moved `n` places later, the first `n` taken from the end of `before`.
template<int n>
[[gnu::target("avx2")]] inline Vector previous(Vector input, Vector before)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - n);
}

struct Tables {
    Vector first_high, first_low, second_high;
};

[[gnu::target("avx2")]] Tables make_tables()
{
    static constexpr std::uint8_t first_high[16] = {
        too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,
        two_continuations, two_continuations, two_continuations, two_continuations,
        too_short | overlong_2,
        too_short,
        too_short | overlong_3 | surrogate,
        too_short | too_large | too_large_1000 | overlong_4,
    };
    static constexpr std::uint8_t first_low[16] = {
        carry | overlong_3 | overlong_2 | overlong_4,
        carry | overlong_2,
        carry,
        carry,
        carry | too_large,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000 | surrogate,
        carry | too_large | too_large_1000,
        carry | too_large | too_large_1000,
    };
    static constexpr std::uint8_t second_high[16] = {
        too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,
        too_long | overlong_2 | two_continuations | overlong_3 | too_large_1000 | overlong_4,
        too_long | overlong_2 | two_continuations | overlong_3 | too_large,
        too_long | overlong_2 | two_continuations | surrogate | too_large,
        too_long | overlong_2 | two_continuations | surrogate | too_large,
        too_short, too_short, too_short, too_short,
    };
    return Tables { table(first_high), table(first_low), table(second_high) };
}

// What one block leaves for the next.
struct Progress {
    Vector error;
    Vector previous_input;
    Vector previous_incomplete;
};

[[gnu::target("avx2")]] inline void check_block(Vector input, Tables const& tables, Progress& progress)
{
    if (_mm256_movemask_epi8(input) == 0) {
        // ASCII: only a character left open by the block before can be wrong.
        progress.error = _mm256_or_si256(progress.error, progress.previous_incomplete);
        progress.previous_incomplete = _mm256_setzero_si256();
    } else {
        Vector const before_1 = previous<1>(input, progress.previous_input);
        Vector const special = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(tables.first_high, high_nibbles(before_1)),
                _mm256_shuffle_epi8(tables.first_low, _mm256_and_si256(before_1, _mm256_set1_epi8(0x0F)))),
            _mm256_shuffle_epi8(tables.second_high, high_nibbles(input)));
        Vector const third = _mm256_subs_epu8(previous<2>(input, progress.previous_input), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        Vector const fourth = _mm256_subs_epu8(previous<3>(input, progress.previous_input), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        Vector const must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
        progress.error = _mm256_or_si256(progress.error, _mm256_xor_si256(must_continue, special));
        // Bytes in the last three places that begin a character too long to end in the block.
        Vector const incomplete_above = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
        progress.previous_incomplete = _mm256_subs_epu8(input, incomplete_above);
    }
    progress.previous_input = input;
}

[[gnu::target("avx2")]] bool valid_utf8_avx2(std::string_view bytes)
{
    Tables const tables = make_tables();
    Progress progress { _mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256() };
    std::size_t index = 0;
    for (; index + 32 <= bytes.size(); index += 32) {
        check_block(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(bytes.data() + index)), tables, progress);
        if ((index & 1023) == 0 && !_mm256_testz_si256(progress.error, progress.error))
            return false;
    }
    if (index < bytes.size()) {
        // The tail, padded with ASCII.
        alignas(32) char tail[32] = {};
        std::memcpy(tail, bytes.data() + index, bytes.size() - index);
        check_block(_mm256_load_si256(reinterpret_cast<__m256i const*>(tail)), tables, progress);
    }
    Vector const error = _mm256_or_si256(progress.error, progress.previous_incomplete);
    return _mm256_testz_si256(error, error);
}

}

std::optional<bool> valid_utf8_by_blocks(std::string_view bytes)
{
    static bool const has_avx2 = __builtin_cpu_supports("avx2");
    if (!has_avx2)
        return std::nullopt;
    return valid_utf8_avx2(bytes);
}

#else

std::optional<bool> valid_utf8_by_blocks(std::string_view) { return std::nullopt; }

#endif

}
