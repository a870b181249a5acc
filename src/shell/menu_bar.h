#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace quillora {

// The menu bar (Quillora, 文件, 编辑, 视图, 窗口, 帮助) and the actions behind it.
void install_menu_bar(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

}
