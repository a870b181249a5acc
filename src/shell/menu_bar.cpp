/*
 * Registers the actions of the application and the window, then builds a menu model whose items
 * refer to them by name, with "app." or "win." in front. The two halves meet only in these
 * strings, so renaming an action means changing its menu items and its accelerator too. Editing
 * items run WebKit commands on the web view, and the others work with the window. Quit and close
 * take the same path through gtk_window_close.
 */
#include "shell/menu_bar.h"

#include "shell/glib_ptr.h"

namespace quillora {

namespace {

// Pairs a window action's name, without its "win." prefix, with the WebKit editing command it
// runs.
struct EditingAction {
    char const* name;
    char const* command;
};

constexpr EditingAction editing_actions[] = {
    { "undo", "Undo" }, { "redo", "Redo" }, { "cut", WEBKIT_EDITING_COMMAND_CUT }, { "copy", WEBKIT_EDITING_COMMAND_COPY },
    { "paste", WEBKIT_EDITING_COMMAND_PASTE }, { "select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL },
};

// `data` goes to the callback as it is and is not kept alive here, so it has to last as long as
// the action can be activated. The map takes its own reference, which is why the local one can go.
void add_action(GActionMap* map, char const* name, GCallback callback, gpointer data)
{
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
    g_signal_connect(action.get(), "activate", callback, data);
    g_action_map_add_action(map, G_ACTION(action.get()));
}

void append(GMenu* menu, char const* label, char const* action) { g_menu_append(menu, label, action); }

// Shows a key beside the item without binding it: the web view keeps the key (the editor's own
// undo, the page's clipboard), while the item itself still works when chosen with the pointer.
void append_with_key(GMenu* menu, char const* label, char const* action, char const* key)
{
    GObjectPtr<GMenuItem> item(g_menu_item_new(label, action));
    g_menu_item_set_attribute(item.get(), "accel", "s", key);
    g_menu_append_item(menu, item.get());
}

// Returns a borrowed pointer: the parent holds the section once it is appended, so the caller must
// not release it. Items added afterwards still show up, since the parent refers to this same
// GMenu.
GMenu* section(GMenu* parent)
{
    GMenu* part = g_menu_new();
    g_menu_append_section(parent, nullptr, G_MENU_MODEL(part));
    g_object_unref(part);
    return part;
}

// Consumes the caller's reference to `submenu`, so the menu is filled before this call and its
// pointer is not used after it.
void add_submenu(GMenu* bar, char const* title, GMenu* submenu)
{
    g_menu_append_submenu(bar, title, G_MENU_MODEL(submenu));
    g_object_unref(submenu);
}

}

void install_menu_bar(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view)
{
    GActionMap* app_actions = G_ACTION_MAP(app);
    GActionMap* window_actions = G_ACTION_MAP(window);

    // The plus sign turns a lambda without captures into a plain function pointer, which
    // G_CALLBACK can cast. What the handler needs therefore arrives through its last argument.
    add_action(app_actions, "about", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        gtk_show_about_dialog(GTK_WINDOW(window), "title", "关于 Quillora", "program-name", "Quillora", "version",
            QUILLORA_VERSION, "comments", "Quillora 本地 Markdown 编辑器", "logo-icon-name", "com.velmo.quillora", nullptr);
    }), window);
    // Quitting closes the one window, which first lets the page save; the app ends with it.
    add_action(app_actions, "quit", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        gtk_window_close(GTK_WINDOW(window));
    }), window);
    add_action(window_actions, "close", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        gtk_window_close(GTK_WINDOW(window));
    }), window);
    add_action(window_actions, "minimize", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        gtk_window_minimize(GTK_WINDOW(window));
    }), window);
    add_action(window_actions, "zoom", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        if (gtk_window_is_maximized(GTK_WINDOW(window)))
            gtk_window_unmaximize(GTK_WINDOW(window));
        else
            gtk_window_maximize(GTK_WINDOW(window));
    }), window);
    add_action(window_actions, "fullscreen", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer window) {
        if (gtk_window_is_fullscreen(GTK_WINDOW(window)))
            gtk_window_unfullscreen(GTK_WINDOW(window));
        else
            gtk_window_fullscreen(GTK_WINDOW(window));
    }), window);
    // These actions need both the view and a command, but a signal handler gets only one data
    // pointer. The view takes that place and the command is attached to the action itself. No free
    // function is set, because the command strings are constants that last as long as the program.
    for (auto const& editing : editing_actions) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(editing.name, nullptr));
        g_object_set_data(G_OBJECT(action.get()), "editing-command", const_cast<char*>(editing.command));
        g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer view) {
            auto* command = static_cast<char const*>(g_object_get_data(G_OBJECT(action), "editing-command"));
            webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), command);
        }), view);
        g_action_map_add_action(window_actions, G_ACTION(action.get()));
    }

    GMenu* bar = g_menu_new();

    GMenu* product = g_menu_new();
    append(product, "退出 Quillora", "app.quit");
    add_submenu(bar, "Quillora", product);

    GMenu* file = g_menu_new();
    append(file, "关闭窗口", "win.close");
    add_submenu(bar, "文件", file);

    GMenu* edit = g_menu_new();
    GMenu* history = section(edit);
    append_with_key(history, "撤销", "win.undo", "<Control>z");
    append_with_key(history, "重做", "win.redo", "<Control><Shift>z");
    GMenu* clipboard = section(edit);
    append_with_key(clipboard, "剪切", "win.cut", "<Control>x");
    append_with_key(clipboard, "复制", "win.copy", "<Control>c");
    append_with_key(clipboard, "粘贴", "win.paste", "<Control>v");
    append_with_key(clipboard, "全选", "win.select-all", "<Control>a");
    add_submenu(bar, "编辑", edit);

    GMenu* view_menu = g_menu_new();
    append(view_menu, "切换全屏", "win.fullscreen");
    add_submenu(bar, "视图", view_menu);

    GMenu* window_menu = g_menu_new();
    GMenu* arrange = section(window_menu);
    append(arrange, "最小化", "win.minimize");
    append(arrange, "最大化", "win.zoom");
    append(section(window_menu), "关闭窗口", "win.close");
    add_submenu(bar, "窗口", window_menu);

    GMenu* help = g_menu_new();
    append(help, "关于 Quillora", "app.about");
    add_submenu(bar, "帮助", help);

    // The application takes its own reference to the model, so the local one is dropped right
    // after.
    gtk_application_set_menubar(app, G_MENU_MODEL(bar));
    g_object_unref(bar);
    gtk_application_window_set_show_menubar(window, TRUE);

    // Editing keys stay with the web view, which handles them itself.
    char const* quit_keys[] = { "<Control>q", nullptr };
    // GTK reads a key list up to its null entry, so each array has to end with one.
    char const* close_keys[] = { "<Control>w", nullptr };
    char const* fullscreen_keys[] = { "F11", nullptr };
    gtk_application_set_accels_for_action(app, "app.quit", quit_keys);
    gtk_application_set_accels_for_action(app, "win.close", close_keys);
    gtk_application_set_accels_for_action(app, "win.fullscreen", fullscreen_keys);
}

}
