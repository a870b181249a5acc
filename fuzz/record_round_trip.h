#pragma once

#include "fuzz_check.h"
#include "models/json.h"

#include <string_view>

namespace quillora::fuzzing {

// Reads `text` the way the host reads its own files (duplicate keys refused, errors placed by
// line and column); a record that reads is written back, and the written text must read as the
// same record and write the same bytes again.
template<typename Reader>
void check_record_file(std::string_view text, Reader read)
{
    auto document = JsonDocument::parse(text, DuplicateKeys::Reject);
    if (!document) {
        FUZZ_CHECK(!document.error().message.empty());
        return;
    }
    auto record = read(document->root());
    if (!record) {
        FUZZ_CHECK(document->describe(record.error()).find(" at line ") != std::string::npos);
        return;
    }
    std::string const written = dump_pretty(to_json(*record));
    auto reread_document = JsonDocument::parse(written, DuplicateKeys::Reject);
    FUZZ_CHECK(reread_document.ok());
    auto reread = read(reread_document->root());
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(dump_pretty(to_json(*reread)) == written);
}

}
