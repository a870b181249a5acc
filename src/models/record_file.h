#pragma once

#include "models/json.h"
#include "utils/file_io.h"
#include "utils/text.h"

#include <sys/stat.h>

#include <optional>
#include <string>

namespace quillora {

// Reads one of the host's own record files (the settings, a trash index). A file that cannot
// be examined is absent; a damaged one fails with the problem's line and column and is left
// as it is.
template<typename T>
Result<std::optional<T>> read_record_file(std::string const& path, Decoded<T> (*decode)(Json const&))
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::optional<T> {};
    std::string text = TRY(read_file_bytes(path));
    if (!is_valid_utf8(text))
        return make_error("stream did not contain valid UTF-8");
    auto document = TRY(JsonDocument::parse(text, DuplicateKeys::Reject));
    auto record = decode(document.root());
    if (!record)
        return make_error(document.describe(record.error()));
    return std::optional<T> { std::move(record).value() };
}

}
