#pragma once

#include <libsoup/soup.h>

namespace quillora {

// GET /api/image?path=…: a note's picture from inside a workspace root, or 404 for anything
// else, with no word on why (nothing here tells what exists outside the roots).
void respond_with_workspace_image(SoupServerMessage* message, GHashTable* query);

}
