#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillora {

// One file of the front-end build, stored gzip-compressed inside the executable.
struct EmbeddedAsset {
    char const* path;
    char const* mime_type;
    unsigned char const* gzip_bytes;
    std::size_t gzip_size;
    std::size_t size;

    std::string_view gzip_view() const { return { reinterpret_cast<char const*>(gzip_bytes), gzip_size }; }
};

// Generated at build time from web/dist.
std::span<EmbeddedAsset const> embedded_assets();

// "index.html", "assets/app.js", …; a leading "/" is ignored, the empty path is index.html.
EmbeddedAsset const* find_asset(std::string_view path);

std::optional<std::string> gunzip(std::string_view packed, std::size_t expected_size);

}
