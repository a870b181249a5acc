/*
 * Locates the interface library near the running executable, opens it and resolves its three entry
 * points. `UiModule::load` does this once and keeps the outcome, and OnDemandFolderPicker goes
 * through it the first time a folder is asked for.
 */
#include "app/ui_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quillora {

namespace {

std::string executable_folder()
{
    char buffer[PATH_MAX];
    // `readlink` adds no terminator, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

Result<UiModule> open_module()
{
    std::string const folder = executable_folder();
    // Beside the executable in a build tree; in the library folder once installed.
    std::vector<std::string> const candidates { folder + "/libquillora-ui.so", folder + "/" + QUILLORA_UI_FROM_BINDIR };
    std::string failures;
    for (auto const& path : candidates) {
        // An absent candidate leaves `failures` empty, which lets the end tell a missing library
        // from one that would not load. Otherwise the last failure is the one reported.
        if (access(path.c_str(), F_OK) != 0)
            continue;
        // Lazy: binding every symbol of GTK and WebKit up front costs the window's start a few
        // dozen milliseconds, for functions most runs never call.
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            failures = dlerror();
            continue;
        }
        UiModule module {};
        module.run_window = reinterpret_cast<int (*)(int, char**)>(dlsym(handle, "quillora_ui_run_window"));
        module.run_serve = reinterpret_cast<int (*)(int, char**)>(dlsym(handle, "quillora_ui_run_serve"));
        module.new_folder_picker = reinterpret_cast<FolderPicker* (*)()>(dlsym(handle, "quillora_ui_new_folder_picker"));
        // The handle stays open, since the returned pointers lead into the library.
        if (module.run_window && module.run_serve && module.new_folder_picker)
            return module;
        failures = path + " lacks the window entry points";
    }
    if (failures.empty())
        failures = "libquillora-ui.so not found beside " + folder;
    return make_error("无法加载界面模块：" + failures);
}

}

Result<UiModule const*> UiModule::load()
{
    // A failure is kept as well: later calls get the same error without another attempt.
    static Result<UiModule> const module = open_module();
    if (!module)
        return module.error();
    return &*module;
}

Result<std::optional<std::string>> OnDemandFolderPicker::choose_folder()
{
    if (!m_picker) {
        UiModule const* module = TRY(UiModule::load());
        // The picker is owned here from now on and reused by later calls.
        m_picker.reset(module->new_folder_picker());
    }
    return m_picker->choose_folder();
}

}
