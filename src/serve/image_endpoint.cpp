/*
 * Looks up the path in the query, opens and reads that image, and answers with its bytes and the
 * image headers, or with 404.
 */
#include "serve/image_endpoint.h"

#include "commands/workspace_images.h"
#include "serve/http_response.h"

namespace quillora {

void respond_with_workspace_image(SoupServerMessage* message, GHashTable* query)
{
    auto const* path = query ? static_cast<char const*>(g_hash_table_lookup(query, "path")) : nullptr;
    auto image = open_workspace_image(path ? path : "");
    // A failed open carries its error over, so both kinds of failure meet in the one check below.
    auto bytes = image ? read_workspace_image(*image) : Result<std::string>(image.error());
    if (!bytes)
        return respond_plain(message, SOUP_STATUS_NOT_FOUND, "not found");
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (auto const& [name, value] : image_response_headers)
        soup_message_headers_replace(headers, name, value);
    respond(message, SOUP_STATUS_OK, image->content_type, *bytes);
}

}
