// `find_case_insensitive_byte` on UTF-8 texts, held against its definition: a case-exact
// occurrence wins; otherwise the offset is the first character boundary of the text whose
// lower-cased prefix reaches the place of the lower-cased needle in the lower-cased text.
#include "commands/search.h"
#include "fuzz_check.h"
#include "utils/text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

using namespace quillora;

namespace {

bool on_boundary(std::string_view text, std::size_t offset)
{
    return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}

std::size_t boundary_before(std::string_view text, std::size_t offset)
{
    do
        --offset;
    while (offset > 0 && !on_boundary(text, offset));
    return offset;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Content that is not UTF-8 is never searched, so only UTF-8 reaches the function.
    std::string const needle = to_utf8_lossy(input.ConsumeRandomLengthString(64));
    std::string const haystack = to_utf8_lossy(input.ConsumeRemainingBytesAsString());
    auto const found = find_case_insensitive_byte(haystack, needle);

    if (auto exact = haystack.find(needle); exact != std::string::npos) {
        FUZZ_CHECK(found == exact);
        return 0;
    }
    std::string const lowered = to_lower_unicode(haystack);
    std::string const lowered_needle = to_lower_unicode(needle);
    auto const place = lowered.find(lowered_needle);
    if (place == std::string::npos) {
        FUZZ_CHECK(!found);
        return 0;
    }
    FUZZ_CHECK(found && on_boundary(haystack, *found));
    FUZZ_CHECK(to_lower_unicode(std::string_view(haystack).substr(0, *found)).size() >= place);
    if (*found > 0)
        FUZZ_CHECK(to_lower_unicode(std::string_view(haystack).substr(0, boundary_before(haystack, *found))).size() < place);
    // Where the match begins on a whole lowered character, the text there matches by itself;
    // only a capital sigma lowers differently once its neighbours are cut away.
    bool const starts_on_a_character = to_lower_unicode(std::string_view(haystack).substr(0, *found)).size() == place;
    if (starts_on_a_character && haystack.find("\u03A3") == std::string::npos)
        FUZZ_CHECK(to_lower_unicode(std::string_view(haystack).substr(*found)).starts_with(lowered_needle));
    return 0;
}
