#pragma once

// Blocks of bytes handled as one vector, for the hot loops of text checks and searches. The
// compiler's generic vectors build on every target; on x86-64 the loops that use them are
// compiled twice, once for AVX2, and the copy that fits the processor is chosen at load time.

#include <cstddef>
#include <cstdint>

// Blocks are passed only between functions of one file, so the vector calling convention that
// the compiler warns about never crosses a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

// clang refuses to pass a block between the plain clone and the always-inline helpers below,
// so a clang build (the fuzz targets) keeps the one generic copy.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUILLORA_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUILLORA_WIDE_VECTOR_CLONES
#endif

namespace quillora::byte_blocks {

constexpr std::size_t block_size = 32;
using Block = signed char __attribute__((vector_size(block_size)));

[[gnu::always_inline]] inline Block load_block(void const* at)
{
    Block block;
    __builtin_memcpy(&block, at, block_size);
    return block;
}

[[gnu::always_inline]] inline Block splat(char byte) { return Block {} + static_cast<signed char>(byte); }

// The words of a comparison mask; a word is non-zero where some byte of it matched.
struct MaskWords {
    std::uint64_t words[block_size / 8];
};

template<typename Mask>
[[gnu::always_inline]] inline MaskWords mask_words(Mask mask)
{
    static_assert(sizeof(Mask) == block_size);
    MaskWords words;
    __builtin_memcpy(words.words, &mask, block_size);
    return words;
}

template<typename Mask>
[[gnu::always_inline]] inline bool all_set(Mask mask)
{
    std::uint64_t all = ~std::uint64_t { 0 };
    for (auto word : mask_words(mask).words)
        all &= word;
    return all == ~std::uint64_t { 0 };
}

}
