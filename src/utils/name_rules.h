#pragma once

#include "utils/result.h"

#include <string_view>

namespace quillora {

// The rule for every name the host is given for a new or renamed entry, checked in this order:
// something left after trimming, not "." or "..", no "/" or "\": a name stays inside its folder.
// Answers the trimmed name.
Result<std::string_view> checked_new_name(std::string_view requested);

// A name the workspace would hide (a hidden name, a listed one, the temp suffix) is not given.
Result<void> check_name_shown(std::string_view name);

}
