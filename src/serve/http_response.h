#pragma once

#include <libsoup/soup.h>

#include <string_view>

namespace quillora {

// A complete answer with a copied body.
void respond(SoupServerMessage* message, unsigned status, char const* content_type, std::string_view body);

// The short plain-text answers of refused and unknown requests.
void respond_plain(SoupServerMessage* message, unsigned status, std::string_view text);

}
