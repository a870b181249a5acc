#pragma once

#include "models/json.h"
#include "utils/file_io.h"
#include "utils/text.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The text of one of the host's own record files as its record: UTF-8, no key twice in an
// object, and a problem named with its line and column.
template<typename T>
Result<T> read_record_text(std::string_view text, Decoded<T> (*decode)(Json const&))
{
    if (!is_valid_utf8(text))
        return make_error("stream did not contain valid UTF-8");
    auto document = TRY(JsonDocument::parse(text, DuplicateKeys::Reject));
    auto record = decode(document.root());
    if (!record)
        return make_error(document.describe(record.error()));
    return std::move(record).value();
}

// Reads one of the host's own record files (the settings, a trash index). A file that cannot
// be examined is absent; a damaged one fails with the problem's line and column and is left
// as it is.
template<typename T>
Result<std::optional<T>> read_record_file(std::string const& path, Decoded<T> (*decode)(Json const&))
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::optional<T> {};
    std::string text = TRY(read_file_bytes(path, only_file_content_message));
    return std::optional<T> { TRY(read_record_text(text, decode)) };
}

}
