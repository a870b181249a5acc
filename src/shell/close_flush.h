#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace quillora {

// Closing the window first lets the page save what was typed in the last seconds: the page is
// asked to flush its pending save, and the window closes when it answers, or after a few
// seconds at most if it does not.
class CloseFlush {
public:
    CloseFlush(GtkWindow* window, WebKitWebView* view);
    ~CloseFlush();

    CloseFlush(CloseFlush const&) = delete;
    CloseFlush& operator=(CloseFlush const&) = delete;

private:
    static gboolean on_close_request(GtkWindow*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_flushed(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_timeout(gpointer self);
    void finish();

    GtkWindow* m_window;
    WebKitWebView* m_view;
    GCancellable* m_cancellable;
    guint m_timeout { 0 };
    bool m_flushing { false };
    bool m_done { false };
};

}
