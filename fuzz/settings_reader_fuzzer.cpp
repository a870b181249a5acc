// The settings file, as `load_app_config` reads it.
#include "models/app_config.h"
#include "record_round_trip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    quillora::fuzzing::check_record_file(std::string_view(reinterpret_cast<char const*>(data), size), &quillora::app_config_from_json);
    return 0;
}
