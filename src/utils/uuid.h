#pragma once

#include "utils/result.h"

#include <string>

namespace quillora {

// A random (version 4) UUID in its hyphenated lower-case form, from the kernel's generator.
Result<std::string> random_uuid_v4();

}
