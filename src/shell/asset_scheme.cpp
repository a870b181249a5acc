#include "shell/asset_scheme.h"

#include "app/asset_store.h"
#include "shell/glib_ptr.h"

#include <string>

namespace quillora {

namespace {

void finish_not_found(WebKitURISchemeRequest* request, char const* path)
{
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_asset(WebKitURISchemeRequest* request, gpointer)
{
    char const* path = webkit_uri_scheme_request_get_path(request);
    // Only the app's own host exists; a page cannot reach any other name through the scheme.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    bool const app_host = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
    if (uri)
        g_uri_unref(uri);

    EmbeddedAsset const* asset = app_host ? find_asset(path ? path : "") : nullptr;
    if (!asset) {
        finish_not_found(request, path ? path : "");
        return;
    }
    auto bytes = gunzip(asset->gzip_view(), asset->size);
    if (!bytes) {
        finish_not_found(request, path);
        return;
    }
    auto* holder = new std::string(std::move(*bytes));
    GBytes* data = g_bytes_new_with_free_func(holder->data(), holder->size(),
        [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
    g_bytes_unref(data);

    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->size)));
    webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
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
