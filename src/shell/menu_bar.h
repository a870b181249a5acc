#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace quillora {

// The menu bar (Quillora, File, Edit, View, Window, Help) and the actions behind it.
void install_menu_bar(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

}
