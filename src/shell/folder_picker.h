#pragma once

#include "app/context.h"

#include <gtk/gtk.h>

namespace quillora {

// GtkFileChooserNative in select-folder mode, modal to `parent` when one is given. The call
// waits in a nested main loop, so it looks synchronous to the command that asked.
class GtkFolderPicker final : public FolderPicker {
public:
    explicit GtkFolderPicker(GtkWindow* parent) : m_parent(parent) { }
    Result<std::optional<std::string>> choose_folder() override;

private:
    GtkWindow* m_parent;
};

// For front doors without a window (`call`, `serve`): GTK is started on first use, and a
// machine without a display answers a clear error instead.
class DisplayFolderPicker final : public FolderPicker {
public:
    Result<std::optional<std::string>> choose_folder() override;
};

}
