/*
 * Shows a native folder dialog and turns its response signal into a return value: choose_folder
 * runs its own main loop, and on_response stores the path and quits that loop. An empty optional
 * means that no folder was chosen; the error is kept for a process without a display.
 */
#include "shell/folder_picker.h"

#include "shell/glib_ptr.h"

namespace quillora {

namespace {

struct PickerRun {
    GMainLoop* loop;
    std::optional<std::string> chosen;
};

void on_response(GtkNativeDialog* dialog, int response, gpointer data)
{
    auto* run = static_cast<PickerRun*>(data);
    if (response == GTK_RESPONSE_ACCEPT) {
        GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
        if (file) {
            // A location without a local path gives null here and counts as nothing chosen.
            if (char* path = g_file_get_path(file.get())) {
                run->chosen = path;
                g_free(path);
            }
        }
    }
    g_main_loop_quit(run->loop);
}

}

Result<std::optional<std::string>> GtkFolderPicker::choose_folder()
{
    GObjectPtr<GtkFileChooserNative> chooser(
        gtk_file_chooser_native_new(nullptr, m_parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);

    // `run` lives in this stack frame, which stays in place until the loop ends, so the handler
    // can write to it.
    PickerRun run { g_main_loop_new(nullptr, FALSE), std::nullopt };
    g_signal_connect(chooser.get(), "response", G_CALLBACK(on_response), &run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser.get()));
    return run.chosen;
}

Result<std::optional<std::string>> DisplayFolderPicker::choose_folder()
{
    // GTK is set up once per process: a second gtk_init_check after a failed one crashes, and
    // the display a server was started without does not appear later.
    static bool const has_display = gtk_init_check();
    if (!has_display)
        return make_error(no_display_message);
    return GtkFolderPicker(nullptr).choose_folder();
}

}
