#pragma once

#include <libsoup/soup.h>

#include <string>
#include <string_view>

namespace quillora {

// A complete answer with a copied body.
void respond(SoupServerMessage* message, unsigned status, char const* content_type, std::string_view body);

// The short plain-text answers of refused and unknown requests.
void respond_plain(SoupServerMessage* message, unsigned status, std::string_view text);

// A whole plain-text HTTP/1.1 response that closes the connection, for writing on the socket
// when the server is not to read the request any further.
std::string plain_response_text(unsigned status, std::string_view text);

}
