#include "serve/static_files.h"

#include "app/asset_store.h"
#include "serve/http_response.h"
#include "serve/page_bridge_script.h"

#include <cstring>

namespace quillora {

namespace {

constexpr char const index_path[] = "index.html";

Result<std::string> index_with_bridge()
{
    EmbeddedAsset const* index = find_asset(index_path);
    if (!index)
        return make_error("the embedded front end has no index.html");
    auto html = gunzip(index->gzip_view(), index->size);
    if (!html)
        return make_error("the embedded index.html is damaged");
    std::size_t head = html->find("<head");
    std::size_t head_end = head == std::string::npos ? head : html->find('>', head);
    if (head_end == std::string::npos)
        return make_error("the embedded index.html has no <head>");
    html->insert(head_end + 1, std::string("<script>") + page_bridge_script + "</script>");
    return std::move(*html);
}

bool list_has(GSList* list, char const* name)
{
    for (GSList* item = list; item; item = item->next) {
        if (g_ascii_strcasecmp(static_cast<char const*>(item->data), name) == 0)
            return true;
    }
    return false;
}

bool accepts_gzip(SoupMessageHeaders* request_headers)
{
    char const* header = soup_message_headers_get_list(request_headers, "Accept-Encoding");
    if (!header)
        return false;
    GSList* refused = nullptr;
    GSList* accepted = soup_header_parse_quality_list(header, &refused);
    bool const gzip = (list_has(accepted, "gzip") || list_has(accepted, "*")) && !list_has(refused, "gzip");
    soup_header_free_list(accepted);
    soup_header_free_list(refused);
    return gzip;
}

}

Result<StaticFiles> StaticFiles::create() { return StaticFiles(TRY(index_with_bridge())); }

bool StaticFiles::serve(SoupServerMessage* message, std::string_view path) const
{
    EmbeddedAsset const* asset = find_asset(path);
    if (!asset)
        return false;
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (std::strcmp(asset->path, index_path) == 0) {
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
        respond(message, SOUP_STATUS_OK, asset->mime_type, m_index_html);
        return true;
    }

    soup_message_headers_replace(headers, "Vary", "Accept-Encoding");
    if (accepts_gzip(soup_server_message_get_request_headers(message))) {
        soup_message_headers_replace(headers, "Content-Encoding", "gzip");
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        soup_server_message_set_response(message, asset->mime_type, SOUP_MEMORY_STATIC,
            reinterpret_cast<char const*>(asset->gzip_bytes), asset->gzip_size);
        return true;
    }
    auto bytes = gunzip(asset->gzip_view(), asset->size);
    if (!bytes) {
        respond_plain(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "the embedded file is damaged");
        return true;
    }
    respond(message, SOUP_STATUS_OK, asset->mime_type, *bytes);
    return true;
}

}
