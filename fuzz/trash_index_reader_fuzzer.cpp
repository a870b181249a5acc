// A root's trash index file, as the Recently Deleted commands read it.
#include "models/deleted_file.h"
#include "record_round_trip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    quillora::fuzzing::check_record_file(std::string_view(reinterpret_cast<char const*>(data), size), &quillora::trash_index_from_json);
    return 0;
}
