#pragma once

#include "utils/result.h"

#include <array>
#include <cstdint>
#include <string>

namespace quillora {

// 128 bits from the kernel's generator.
Result<std::array<std::uint8_t, 16>> random_128_bits();

// A random (version 4) UUID in its hyphenated lower-case form.
Result<std::string> random_uuid_v4();

}
