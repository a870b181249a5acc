#pragma once

#include "shell/glib_ptr.h"

#include <gio/gio.h>

namespace quillora {

// Follows the desktop's light or dark preference while the window lives: the freedesktop
// portal's appearance setting, or without a portal the GNOME interface setting that the portal
// itself serves from. GTK's dark preference carries it to the web view's prefers-color-scheme.
class DesktopColorScheme {
public:
    DesktopColorScheme();
    ~DesktopColorScheme();

    DesktopColorScheme(DesktopColorScheme const&) = delete;
    DesktopColorScheme& operator=(DesktopColorScheme const&) = delete;

private:
    static void on_bus(GObject*, GAsyncResult*, gpointer self);
    static void on_portal_read(GObject*, GAsyncResult*, gpointer self);
    static void on_portal_changed(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant*, gpointer self);
    static void on_settings_changed(GSettings*, char const*, gpointer self);
    void follow_gnome_settings();

    GObjectPtr<GCancellable> m_cancellable;
    GObjectPtr<GDBusConnection> m_bus;
    guint m_portal_subscription { 0 };
    GObjectPtr<GSettings> m_settings;
};

}
