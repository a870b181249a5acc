/*
 * Fills in libsoup answers from a status, a type and a body that is copied, so callers may pass a
 * view of a local string, and builds one raw HTTP/1.1 response as plain text.
 */
#include "serve/http_response.h"

namespace quillora {

void respond(SoupServerMessage* message, unsigned status, char const* content_type, std::string_view body)
{
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, content_type, SOUP_MEMORY_COPY, body.data(), body.size());
}

void respond_plain(SoupServerMessage* message, unsigned status, std::string_view text)
{
    respond(message, status, "text/plain; charset=utf-8", text);
}

std::string plain_response_text(unsigned status, std::string_view text)
{
    // Content-Length counts the bytes of the text: "not found" gives 9.
    return "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size())
        + "\r\nConnection: close\r\n\r\n" + std::string(text);
}

}
