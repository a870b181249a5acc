#pragma once

#include "app/context.h"
#include "utils/result.h"

#include <memory>

namespace quillora {

// The GTK/WebKit half of the program (libquillora-ui.so), loaded on first use so the
// command-line modes start without it.
struct UiModule {
    int (*run_window)(int argc, char** argv);
    int (*run_serve)(int argc, char** argv);
    FolderPicker* (*new_folder_picker)();

    static Result<UiModule const*> load();
};

// Loads the module only when a folder has to be chosen.
class OnDemandFolderPicker final : public FolderPicker {
public:
    Result<std::optional<std::string>> choose_folder() override;

private:
    std::unique_ptr<FolderPicker> m_picker;
};

}
