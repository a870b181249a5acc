/*
 * Serves the embedded front end. At start the index page is unpacked once, given a script tag for
 * the bridge, and its content policy is copied out for use as a header. A request then gets the
 * bridge script, the prepared index page or another embedded file, the last either as stored gzip
 * or unpacked, depending on what the client accepts.
 */
#include "serve/static_files.h"

#include "app/asset_store.h"
#include "serve/http_response.h"
#include "serve/page_bridge_script.h"

#include <cstring>

namespace quillora {

namespace {

constexpr char const index_path[] = "index.html";
// The bridge is a file of the app, so the page's policy of scripts from the app only admits it.
constexpr char const bridge_path[] = "/quillora-bridge.js";
constexpr char const policy_meta[] = "<meta http-equiv=\"Content-Security-Policy\" content=\"";

Result<std::string> index_with_bridge()
{
    EmbeddedAsset const* index = find_asset(index_path);
    if (!index)
        return make_error("the embedded front end has no index.html");
    auto html = gunzip(index->gzip_view(), index->size);
    if (!html)
        return make_error("the embedded index.html is damaged");
    std::size_t head = html->find("<head");
    // A missing tag carries npos through, so the single check below covers both a missing "<head"
    // and one that is not closed.
    std::size_t head_end = head == std::string::npos ? head : html->find('>', head);
    if (head_end == std::string::npos)
        return make_error("the embedded index.html has no <head>");
    // Deferred scripts run in document order, so the bridge still comes before the page's
    // modules, and fetching it no longer holds the first paint back.
    html->insert(head_end + 1, std::string("<script defer src=\"") + bridge_path + "\"></script>");
    return std::move(*html);
}

// The page's own policy (from its meta element) also goes out as a header, which adds what a
// meta element cannot say: no page may frame this one.
std::string policy_header_of(std::string const& html)
{
    // The search is for this exact text, so a meta element with its attributes in another order is
    // not found, and the header then holds just the framing rule.
    std::size_t start = html.find(policy_meta);
    if (start == std::string::npos)
        return "frame-ancestors 'none'";
    // sizeof counts the terminating zero, hence the 1 taken off; start now points at the first
    // character of the policy.
    start += sizeof(policy_meta) - 1;
    std::size_t end = html.find('"', start);
    // A content of "default-src 'self'" gives the header "default-src 'self'; frame-ancestors
    // 'none'".
    return html.substr(start, end - start) + "; frame-ancestors 'none'";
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
    // Names with a quality of 0 land in the refused list, so "gzip;q=0, *" is a no although the
    // star is accepted. A star alone is a yes.
    bool const gzip = (list_has(accepted, "gzip") || list_has(accepted, "*")) && !list_has(refused, "gzip");
    soup_header_free_list(accepted);
    soup_header_free_list(refused);
    return gzip;
}

}

Result<StaticFiles> StaticFiles::create()
{
    std::string html = TRY(index_with_bridge());
    // The policy is read from html before html is moved into the object.
    std::string policy = policy_header_of(html);
    return StaticFiles(std::move(html), std::move(policy));
}

bool StaticFiles::serve(SoupServerMessage* message, std::string_view path) const
{
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // The bridge is a string in the program and not an embedded asset, so it is matched before the
    // lookup.
    if (path == bridge_path) {
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
        respond(message, SOUP_STATUS_OK, "text/javascript", page_bridge_script);
        return true;
    }
    EmbeddedAsset const* asset = find_asset(path);
    if (!asset)
        return false;
    // The test is on the asset found, not on the requested path, so whatever path the lookup
    // resolves to the index page gets the prepared copy and its policy header.
    if (std::strcmp(asset->path, index_path) == 0) {
        soup_message_headers_replace(headers, "Cache-Control", "no-store");
        soup_message_headers_replace(headers, "Content-Security-Policy", m_policy.c_str());
        respond(message, SOUP_STATUS_OK, asset->mime_type, m_index_html);
        return true;
    }

    // Set for both forms below, so that a cache does not hand the gzip bytes to a client that
    // asked without gzip.
    soup_message_headers_replace(headers, "Vary", "Accept-Encoding");
    if (accepts_gzip(soup_server_message_get_request_headers(message))) {
        soup_message_headers_replace(headers, "Content-Encoding", "gzip");
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        // The bytes are not copied; libsoup reads them after this call returns, so they have to
        // stay in place, unlike the local string sent at the end.
        soup_server_message_set_response(message, asset->mime_type, SOUP_MEMORY_STATIC,
            reinterpret_cast<char const*>(asset->gzip_bytes), asset->gzip_size);
        return true;
    }
    auto bytes = gunzip(asset->gzip_view(), asset->size);
    if (!bytes) {
        respond_plain(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "the embedded file is damaged");
        // True means that an answer has been set, even an error; false would let route() replace
        // it with a 404.
        return true;
    }
    respond(message, SOUP_STATUS_OK, asset->mime_type, *bytes);
    return true;
}

}
