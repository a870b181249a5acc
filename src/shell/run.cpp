#include "shell/run.h"

#include "app/call_queue.h"
#include "app/main_thread.h"
#include "shell/asset_scheme.h"
#include "shell/close_flush.h"
#include "shell/color_scheme.h"
#include "shell/folder_picker.h"
#include "shell/menu_bar.h"
#include "shell/script_bridge.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace quillora {

namespace {

// Everything the window owns, alive from activation to exit.
struct Application {
    GtkApplication* gtk_app { nullptr };
    GtkWindow* window { nullptr };
    WebKitWebView* view { nullptr };
    // Members are destroyed from the bottom up, so the bridge goes before the queue it uses, and
    // the queue before the picker and this context. New fields have to respect that order.
    AppContext context;
    std::unique_ptr<GtkFolderPicker> picker;
    std::unique_ptr<CallQueue> queue;
    std::unique_ptr<ScriptBridge> bridge;
    std::unique_ptr<CloseFlush> close_flush;
    std::unique_ptr<DesktopColorScheme> color_scheme;
    std::string allowed_origin;
    // Set when run constructs the object, after GTK has been initialised, so the time printed for
    // the first command leaves that part out.
    std::chrono::steady_clock::time_point started { std::chrono::steady_clock::now() };
    bool exit_after_first_command { false };
    // Opt-in only: lets a WebDriver session (WebKitWebDriver) drive this window's page.
    bool automation { false };

    // The last pointer press on the page, which a window move starts from.
    struct {
        GdkDevice* device { nullptr };
        guint button { 0 };
        double x { 0 }, y { 0 };
        guint32 time { 0 };
    } press;
};

std::string origin_of(std::string const& url)
{
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos)
        return url;
    auto path_start = url.find('/', scheme_end + 3);
    return path_start == std::string::npos ? url : url.substr(0, path_start);
}

// TRUE tells WebKit that the decision was made here; FALSE leaves it to WebKit's default handling.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* app = static_cast<Application*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // There is exactly one window; links leave through open_external_url.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || origin_of(uri) != app->allowed_origin) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void remember_press(GtkGestureClick* gesture, int, double x, double y, gpointer data)
{
    auto* app = static_cast<Application*>(data);
    GtkEventController* controller = GTK_EVENT_CONTROLLER(gesture);
    GtkNative* native = gtk_widget_get_native(GTK_WIDGET(app->view));
    // A window move is given in surface coordinates, so the position goes from view to window and
    // then by the surface offset. A press at (10, 20) in a view placed at (0, 40), with an offset
    // of (25, 25), is stored as (35, 85).
    double window_x = x, window_y = y;
    gtk_widget_translate_coordinates(GTK_WIDGET(app->view), GTK_WIDGET(native), x, y, &window_x, &window_y);
    double surface_dx = 0, surface_dy = 0;
    gtk_native_get_surface_transform(native, &surface_dx, &surface_dy);
    app->press.device = gtk_event_controller_get_current_event_device(controller);
    app->press.button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    app->press.x = window_x + surface_dx;
    app->press.y = window_y + surface_dy;
    app->press.time = gtk_event_controller_get_current_event_time(controller);
}

void start_window_move(Application& app)
{
    // Until the first press there is nothing to start a move from. The page's request comes
    // through the bridge as a message of its own, not as a pointer event, so device, button and
    // time are taken from the stored press.
    if (!app.press.device || app.press.button == 0)
        return;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(app.window));
    if (GDK_IS_TOPLEVEL(surface))
        gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), app.press.device, static_cast<int>(app.press.button), app.press.x,
            app.press.y, app.press.time);
}

void first_command_answered(Application& app, std::string const& command)
{
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - app.started);
    std::printf("quillora: first command %s answered %lld ms after start\n", command.c_str(),
        static_cast<long long>(elapsed.count()));
    std::fflush(stdout);
    // Ends the main loop directly, without a close request, so the page is not asked to flush
    // first.
    g_application_quit(G_APPLICATION(app.gtk_app));
}

// The page names the open note in its title; the window's title follows it.
void follow_page_title(WebKitWebView* view, GParamSpec*, gpointer window)
{
    char const* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : "Quillora");
}

WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer data)
{
    return static_cast<Application*>(data)->view;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quillora");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session drives the one window there is.
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), data);
}

// A machine without a GPU render node draws GL with Mesa on the processor: there WebKit's
// composited layers cost more than painting the page directly (seconds on a long note's editor).
bool has_gpu_render_node()
{
    // With the error code, a missing /dev/dri gives an empty loop instead of an exception, and the
    // answer is false. A node counts only if this user can read and write it: a "renderD128"
    // without that access is passed over.
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
}

WebKitWebView* create_web_view(Application& app, WebKitWebContext* web_context)
{
    if (!app.automation)
        return WEBKIT_WEB_VIEW(webkit_web_view_new());
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(automation_started), &app);
    // These properties are set at construction, hence g_object_new. The plain view above belongs
    // to the default context, the same one on which activate registers the asset scheme.
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "network-session",
        webkit_web_context_get_network_session_for_automation(web_context), "is-controlled-by-automation", TRUE, nullptr));
}

// The page's web process takes longer to start than the window takes to show, so the view starts
// loading before the application registers and builds its window around it.
void start_page(Application& app, bool gpu)
{
    app.color_scheme = std::make_unique<DesktopColorScheme>();

    WebKitWebContext* web_context = webkit_web_context_get_default();
    register_asset_scheme(web_context);
    app.view = create_web_view(app, web_context);
    WebKitSettings* settings = webkit_web_view_get_settings(app.view);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // A wheel step moves the page at once, as GTK's own views do: the animated scroll drew its
    // first moved frame a frame later (27 ms against 12 ms from the wheel to the screen).
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
    if (!gpu)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    char const* dev_url = std::getenv("QUILLORA_DEV_URL");
    std::string const start_url = dev_url && *dev_url ? dev_url : app_start_url;
    app.allowed_origin = origin_of(start_url);
    if (dev_url && *dev_url)
        webkit_settings_set_enable_developer_extras(settings, TRUE);
    g_signal_connect(app.view, "decide-policy", G_CALLBACK(decide_policy), &app);

    GtkGesture* press = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(remember_press), &app);
    gtk_widget_add_controller(GTK_WIDGET(app.view), GTK_EVENT_CONTROLLER(press));

    // Calls are answered from the main loop, which runs only after activation has given the
    // context its folder picker.
    app.queue = std::make_unique<CallQueue>(host_commands(), app.context);
    ScriptBridge::Hooks hooks;
    hooks.start_dragging = [&app] { start_window_move(app); };
    if (app.exit_after_first_command)
        hooks.answered = [&app](std::string const& command, Reply const&) { first_command_answered(app, command); };
    app.bridge = std::make_unique<ScriptBridge>(app.view, *app.queue, std::move(hooks));
    app.context.emit_file_watch = [&app](FileWatchEvent const& event) {
        std::string payload = dump_compact(to_json(event));
        run_on_main_thread([&app, payload] { app.bridge->deliver_event("quillora://file-watch", payload); });
    };
    webkit_web_view_load_uri(app.view, start_url.c_str());
}

void activate(GtkApplication* gtk_app, gpointer data)
{
    auto* app = static_cast<Application*>(data);
    if (app->window) {
        gtk_window_present(app->window);
        return;
    }

    auto* window = GTK_APPLICATION_WINDOW(gtk_application_window_new(gtk_app));
    app->window = GTK_WINDOW(window);
    gtk_window_set_title(app->window, "Quillora");
    gtk_window_set_icon_name(app->window, "com.velmo.quillora");
    gtk_window_set_default_size(app->window, 1280, 780);
    gtk_widget_set_size_request(GTK_WIDGET(window), 960, 620);
    gtk_window_set_resizable(app->window, TRUE);
    g_signal_connect(app->view, "notify::title", G_CALLBACK(follow_page_title), app->window);

    app->picker = std::make_unique<GtkFolderPicker>(app->window);
    app->context.folder_picker = app->picker.get();

    gtk_window_set_child(app->window, GTK_WIDGET(app->view));
    app->close_flush = std::make_unique<CloseFlush>(app->window, app->view);
    install_menu_bar(gtk_app, window, app->view);
    gtk_window_present(app->window);
}

}

int run(int argc, char** argv)
{
    bool const gpu = has_gpu_render_node();
    // Without one, GTK's GL renderer runs on Mesa's software rasteriser too and compiles its
    // shaders at every start; cairo draws the same window without them. A renderer the user
    // named is kept.
    if (!gpu)
        g_setenv("GSK_RENDERER", "cairo", FALSE);
    if (!gtk_init_check()) {
        char const* display = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : std::getenv("DISPLAY");
        std::fprintf(stderr, "error while running Quillora: cannot open display %s\n", display ? display : "(none set)");
        return 1;
    }

    Application app;
    char const* exit_switch = std::getenv("QUILLORA_EXIT_AFTER_FIRST_COMMAND");
    app.exit_after_first_command = exit_switch && std::string(exit_switch) == "1";
    app.automation = argc >= 2 && std::string(argv[1]) == "--automation";
    start_page(app, gpu);
    // Not unique: no session bus is needed, and a second launch opens its own window.
    app.gtk_app = gtk_application_new("com.velmo.quillora", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app.gtk_app, "activate", G_CALLBACK(activate), &app);
    char* program_only[] = { argv[0], nullptr };
    int status = g_application_run(G_APPLICATION(app.gtk_app), 1, program_only);

    // The watcher may still post events; stop it before the bridge goes away.
    {
        std::lock_guard lock(app.context.watcher_state.mutex);
        app.context.watcher_state.active.reset();
    }
    app.close_flush.reset();
    app.color_scheme.reset();
    app.bridge.reset();
    g_object_unref(app.gtk_app);
    return status;
}

}
