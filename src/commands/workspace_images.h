#pragma once

#include "utils/file_io.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillora {

// Where the page asks for an image, in the window and from `quillora serve` alike, with the
// absolute path as the query's "path".
inline constexpr char const workspace_image_path[] = "/api/image";

// A note's picture is never larger; anything bigger is not served to the page.
inline constexpr std::uint64_t max_workspace_image_bytes = std::uint64_t { 64 } * 1024 * 1024;

// Sent with every image: the type is not to be sniffed into another, an SVG opened on its own
// (as a document rather than through <img>) runs no script and loads nothing, and a picture
// changed on disk is fetched again.
inline constexpr std::array<std::pair<char const*, char const*>, 3> image_response_headers { {
    { "Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; sandbox" },
    { "X-Content-Type-Options", "nosniff" },
    { "Cache-Control", "no-cache" },
} };

// An image of the workspace, opened for reading.
struct WorkspaceImage {
    RegularFile file;
    char const* content_type;
};

// Opens the image at the absolute `path` for the page: only a file with an image extension
// that, with every link resolved, lies inside one of `root_paths`, and is no larger than
// max_workspace_image_bytes. The place is checked again on the opened descriptor, so nothing
// swapped in between is served.
Result<WorkspaceImage> open_workspace_image(std::string const& path, std::vector<std::string> const& root_paths);

// The same, with the roots of the settings file.
Result<WorkspaceImage> open_workspace_image(std::string const& path);

// The whole bytes of an opened image.
Result<std::string> read_workspace_image(WorkspaceImage const& image);

}
