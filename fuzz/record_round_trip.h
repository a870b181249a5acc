#pragma once

#include "fuzz_check.h"
#include "models/record_file.h"

#include <string_view>

namespace quillora::fuzzing {

// Reads `text` as the host reads its own files; a record that reads is written back, and the
// written text must read as the same record and write the same bytes again.
template<typename T>
void check_record_file(std::string_view text, Decoded<T> (*decode)(Json const&))
{
    auto record = read_record_text(text, decode);
    if (!record) {
        auto const& message = record.error().message;
        FUZZ_CHECK(message == "stream did not contain valid UTF-8" || message.find("line ") != std::string::npos);
        return;
    }
    std::string const written = dump_pretty(to_json(*record));
    auto reread = read_record_text(written, decode);
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(dump_pretty(to_json(*reread)) == written);
}

}
