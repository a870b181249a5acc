#include "shell/close_flush.h"

namespace quillora {

namespace {

constexpr guint flush_timeout_seconds = 4;

// Runs in the page as an async function; a page without the hook (still loading) has nothing to save.
constexpr char const flush_script[] =
    "if (typeof window.quilloraFlushBeforeQuit !== 'function') return true;"
    "return await window.quilloraFlushBeforeQuit();";

}

CloseFlush::CloseFlush(GtkWindow* window, WebKitWebView* view)
    : m_window(window)
    , m_view(view)
    , m_cancellable(g_cancellable_new())
{
    g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), this);
    // window.close() from the page, or a driver closing the page, goes the same way.
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
}

CloseFlush::~CloseFlush()
{
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    if (m_timeout)
        g_source_remove(m_timeout);
}

gboolean CloseFlush::on_close_request(GtkWindow*, gpointer data)
{
    auto* self = static_cast<CloseFlush*>(data);
    if (self->m_done)
        return FALSE;
    if (self->m_flushing)
        return TRUE;
    self->m_flushing = true;
    webkit_web_view_call_async_javascript_function(self->m_view, flush_script, -1, nullptr, nullptr, nullptr,
        self->m_cancellable, on_flushed, self);
    self->m_timeout = g_timeout_add_seconds(flush_timeout_seconds, on_timeout, self);
    return TRUE;
}

void CloseFlush::on_view_close(WebKitWebView*, gpointer data)
{
    gtk_window_close(static_cast<CloseFlush*>(data)->m_window);
}

void CloseFlush::on_flushed(GObject* view, GAsyncResult* result, gpointer data)
{
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value)
        g_object_unref(value);
    bool const cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error)
        g_error_free(error);
    // A cancelled call means this object is going away with the window.
    if (!cancelled)
        static_cast<CloseFlush*>(data)->finish();
}

gboolean CloseFlush::on_timeout(gpointer data)
{
    auto* self = static_cast<CloseFlush*>(data);
    self->m_timeout = 0;
    self->finish();
    return G_SOURCE_REMOVE;
}

void CloseFlush::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (m_timeout) {
        g_source_remove(m_timeout);
        m_timeout = 0;
    }
    gtk_window_close(m_window);
}

}
