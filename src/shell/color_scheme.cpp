/*
 * Reads the desktop's light or dark preference and writes it to GTK's dark-theme setting, first at
 * start and then on later changes. The steps are asynchronous: session bus, portal read,
 * subscription to the portal's change signal; when the bus or the read fails, GSettings takes over
 * instead. The callbacks get a plain pointer to the object, so the destructor's cancel and the
 * callbacks' check for it belong together.
 */
#include "shell/color_scheme.h"

#include <gtk/gtk.h>

namespace quillora {

namespace {

constexpr char const portal_name[] = "org.freedesktop.portal.Desktop";
constexpr char const portal_path[] = "/org/freedesktop/portal/desktop";
constexpr char const portal_settings[] = "org.freedesktop.portal.Settings";
constexpr char const appearance[] = "org.freedesktop.appearance";
constexpr char const gnome_interface[] = "org.gnome.desktop.interface";

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light; GNOME's enum uses the same numbers.
constexpr guint32 prefer_dark = 1;

// Only the value 1 counts as dark, so "no preference" and "prefer light" both arrive here as
// false.
void apply(bool dark)
{
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

// Older portals wrap the value in one more variant than the documented form.
bool is_dark(GVariant* value)
{
    GVariant* inner = g_variant_ref(value);
    // A uint32 1 wrapped in two variants takes two rounds to reach the number, and the result is
    // true. Each inner value has its own reference, so the outer one can be released first. A
    // value of another type counts as not dark.
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    bool dark = g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(inner) == prefer_dark;
    g_variant_unref(inner);
    return dark;
}

bool cancelled(GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}

DesktopColorScheme::DesktopColorScheme()
    : m_cancellable(g_cancellable_new())
{
    g_bus_get(G_BUS_TYPE_SESSION, m_cancellable.get(), on_bus, this);
}

DesktopColorScheme::~DesktopColorScheme()
{
    g_cancellable_cancel(m_cancellable.get());
    if (m_portal_subscription)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_portal_subscription);
    if (m_settings)
        g_signal_handlers_disconnect_by_data(m_settings.get(), this);
}

void DesktopColorScheme::on_bus(GObject*, GAsyncResult* result, gpointer data)
{
    GError* raw_error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &raw_error);
    GErrorPtr error(raw_error);
    // After a cancel `data` may point to a destroyed object, so this check comes before the
    // pointer is used.
    if (error && cancelled(error.get()))
        return;
    auto* self = static_cast<DesktopColorScheme*>(data);
    if (!bus)
        return self->follow_gnome_settings();
    self->m_bus.reset(bus);
    g_dbus_connection_call(bus, portal_name, portal_path, portal_settings, "Read", g_variant_new("(ss)", appearance, "color-scheme"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 3000, self->m_cancellable.get(), on_portal_read, self);
}

void DesktopColorScheme::on_portal_read(GObject* bus, GAsyncResult* result, gpointer data)
{
    GError* raw_error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error);
    GErrorPtr error(raw_error);
    if (error && cancelled(error.get()))
        return;
    auto* self = static_cast<DesktopColorScheme*>(data);
    if (!reply)
        return self->follow_gnome_settings();
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply(is_dark(value));
    g_variant_unref(value);
    g_variant_unref(reply);
    self->m_portal_subscription = g_dbus_connection_signal_subscribe(self->m_bus.get(), portal_name, portal_settings, "SettingChanged",
        portal_path, appearance, G_DBUS_SIGNAL_FLAGS_NONE, on_portal_changed, self, nullptr);
}

void DesktopColorScheme::on_portal_changed(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters, gpointer)
{
    char const* key = nullptr;
    GVariant* value = nullptr;
    // The subscription already filters on the appearance namespace, so the first string is
    // skipped. `key` is borrowed from `parameters`, while `value` is a new reference.
    g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
    if (g_strcmp0(key, "color-scheme") == 0)
        apply(is_dark(value));
    g_variant_unref(value);
}

void DesktopColorScheme::follow_gnome_settings()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // g_settings_new aborts the process when the schema is not installed, and so does reading an
    // unknown key, so both are looked up first.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, gnome_interface, TRUE) : nullptr;
    bool has_key = schema && g_settings_schema_has_key(schema, "color-scheme");
    if (schema)
        g_settings_schema_unref(schema);
    if (!has_key)
        return;
    m_settings.reset(g_settings_new(gnome_interface));
    g_signal_connect(m_settings.get(), "changed::color-scheme", G_CALLBACK(on_settings_changed), this);
    // The signal reports only later changes, so the current value is applied by hand. It is read
    // after connecting because GSettings reports changes of a key only once it has been read with
    // a handler in place.
    on_settings_changed(m_settings.get(), "color-scheme", this);
}

void DesktopColorScheme::on_settings_changed(GSettings* settings, char const*, gpointer)
{
    apply(static_cast<guint32>(g_settings_get_enum(settings, "color-scheme")) == prefer_dark);
}

}
