/*
 * Answers requests on the quillora scheme. On host "app", the workspace image path goes to the
 * picture reader and any other path is looked up among the embedded assets and unpacked; other
 * hosts get nothing. Both branches end in one of two helpers, so a request is finished once,
 * either with a status 200 response or with a not-found error. No state is kept between requests.
 */
#include "shell/asset_scheme.h"

#include "app/asset_store.h"
#include "commands/workspace_images.h"
#include "shell/glib_ptr.h"

#include <string>

namespace quillora {

namespace {

void finish_not_found(WebKitURISchemeRequest* request, char const* path)
{
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Takes over `bytes` and finishes the request. `headers`, when given, passes to the response, so
// the caller must not free it.
void finish_with_bytes(WebKitURISchemeRequest* request, std::string bytes, char const* content_type, SoupMessageHeaders* headers = nullptr)
{
    auto const size = static_cast<gint64>(bytes.size());
    // The string moves to the heap before data() is taken: a short string keeps its characters
    // inside the object itself, so a pointer taken earlier would dangle. The size is read first
    // because the move may empty `bytes`. The holder is deleted when the last reference to the
    // GBytes goes.
    auto* holder = new std::string(std::move(bytes));
    GBytes* data = g_bytes_new_with_free_func(holder->data(), holder->size(),
        [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
    g_bytes_unref(data);

    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    if (headers)
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A note's picture, by its absolute path in the query ("path=…").
void serve_workspace_image(WebKitURISchemeRequest* request, GUri* uri)
{
    char const* query = g_uri_get_query(uri);
    GHashTable* params = query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr) : nullptr;
    char const* path = params ? static_cast<char const*>(g_hash_table_lookup(params, "path")) : nullptr;
    auto image = open_workspace_image(path ? path : "");
    auto bytes = image ? read_workspace_image(*image) : Result<std::string>(image.error());
    // `path` points into this table, so the table is released only after the file has been read. A
    // query that is missing, malformed or without "path" ends up as an empty path.
    if (params)
        g_hash_table_unref(params);
    if (!bytes) {
        finish_not_found(request, workspace_image_path);
        return;
    }
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto const& [name, value] : image_response_headers)
        soup_message_headers_replace(headers, name, value);
    finish_with_bytes(request, std::move(*bytes), image->content_type, headers);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer)
{
    char const* path = webkit_uri_scheme_request_get_path(request);
    // Only the app's own host exists; a page cannot reach any other name through the scheme.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    // A URI that does not parse leaves this false, and the request ends as not found.
    bool const app_host = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
    if (app_host && g_strcmp0(path, workspace_image_path) == 0) {
        serve_workspace_image(request, uri);
        g_uri_unref(uri);
        return;
    }
    if (uri)
        g_uri_unref(uri);

    EmbeddedAsset const* asset = app_host ? find_asset(path ? path : "") : nullptr;
    auto bytes = asset ? gunzip(asset->gzip_view(), asset->size) : std::nullopt;
    if (!bytes) {
        finish_not_found(request, path ? path : "");
        return;
    }
    finish_with_bytes(request, std::move(*bytes), asset->mime_type);
}

}

void register_asset_scheme(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, "quillora", serve_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Module scripts need a secure, CORS-capable origin to load.
    webkit_security_manager_register_uri_scheme_as_secure(security, "quillora");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "quillora");
}

}
