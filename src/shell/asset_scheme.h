#pragma once

#include <webkit/webkit.h>

namespace quillora {

// Serves the embedded front end as quillora://app/… to every web view of `context`.
void register_asset_scheme(WebKitWebContext* context);

inline constexpr char const app_origin[] = "quillora://app";
inline constexpr char const app_start_url[] = "quillora://app/index.html";

}
