#pragma once

// Blocks of bytes handled as one vector, for the hot loops of text checks and searches. The
// compiler's generic vectors build on every target; on x86-64 the loops that use them are
// compiled twice, once for AVX2, and the copy that fits the processor is chosen at load time.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

[[gnu::always_inline]] inline Block splat(char byte)
{
    // Filled element by element, which the compiler turns into one broadcast.
    Block block;
    for (std::size_t i = 0; i < block_size; ++i)
        block[i] = static_cast<signed char>(byte);
    return block;
}

// One bit per byte of a comparison mask, bit i for byte i: a test and a loop over the hits
// then cost a few instructions per block, not a round trip through memory.
template<typename Mask>
[[gnu::always_inline]] inline std::uint32_t byte_bits(Mask mask)
{
    static_assert(sizeof(Mask) == block_size);
    Block const bytes = reinterpret_cast<Block const&>(mask);
#if defined(__x86_64__)
    // SSE2 is in every x86-64, so both clones of a caller take this.
    using Half = signed char __attribute__((vector_size(block_size / 2)));
    Half const low = __builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    Half const high = __builtin_shufflevector(bytes, bytes, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i const&>(low)))
        | (static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i const&>(high))) << 16);
#else
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < block_size; ++i)
        bits |= static_cast<std::uint32_t>(bytes[i] < 0) << i;
    return bits;
#endif
}

template<typename Mask>
[[gnu::always_inline]] inline bool all_set(Mask mask)
{
    return byte_bits(mask) == ~std::uint32_t { 0 };
}

}
