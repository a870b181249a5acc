#pragma once

#include <optional>
#include <string_view>

namespace quillora {

// Whether `bytes` are valid UTF-8, checked 32 bytes at a time with the processor's vector
// table lookups; absent where the processor has none (no AVX2), for the caller's own check.
std::optional<bool> valid_utf8_by_blocks(std::string_view bytes);

}
