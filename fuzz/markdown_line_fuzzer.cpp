// `strip_markdown_line` on any line a preview can meet (the file's head is decoded with
// U+FFFD for bad bytes first): the answer is UTF-8, trimmed, and free of the marks it removes
// everywhere (an exclamation mark stays inside a link label, so it is not one of them).
#include "commands/previews.h"
#include "fuzz_check.h"
#include "utils/text.h"

#include <cstddef>
#include <cstdint>

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const line = to_utf8_lossy(std::string_view(reinterpret_cast<char const*>(data), size));
    std::string const text = strip_markdown_line(line);
    FUZZ_CHECK(is_valid_utf8(text));
    FUZZ_CHECK(trim_unicode_whitespace(text) == text);
    // Back-ticks and tildes are dropped and bars become spaces.
    FUZZ_CHECK(text.find_first_of("`~|") == std::string::npos);
    return 0;
}
