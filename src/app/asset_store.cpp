/*
 * Finds front-end files by path in the embedded table and inflates gzip bytes in one call, with
 * the unpacked size known beforehand. `find_asset` returns a pointer into the table, or null when
 * no path matches.
 */
#include "app/asset_store.h"

#include <zlib.h>

namespace quillora {

EmbeddedAsset const* find_asset(std::string_view path)
{
    while (path.starts_with('/'))
        path.remove_prefix(1);
    if (path.empty())
        path = "index.html";
    for (auto const& asset : embedded_assets()) {
        if (path == asset.path)
            return &asset;
    }
    return nullptr;
}

std::optional<std::string> gunzip(std::string_view packed, std::size_t expected_size)
{
    if (expected_size == 0)
        return std::string();
    std::string bytes(expected_size, '\0');
    z_stream stream {};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(bytes.size());
    int const status = inflate(&stream, Z_FINISH);
    // Data longer than expected fills the buffer before the stream ends, and shorter data misses
    // the total, so both fail.
    bool const complete = status == Z_STREAM_END && stream.total_out == expected_size;
    inflateEnd(&stream);
    if (!complete)
        return std::nullopt;
    return bytes;
}

}
