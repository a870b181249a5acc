// The entry points the executable looks up after loading this module.
#include "serve/serve_command.h"
#include "shell/folder_picker.h"
#include "shell/run.h"

#define QUILLORA_UI_EXPORT extern "C" __attribute__((visibility("default")))

QUILLORA_UI_EXPORT int quillora_ui_run_window(int argc, char** argv) { return quillora::run(argc, argv); }

QUILLORA_UI_EXPORT int quillora_ui_run_serve(int argc, char** argv) { return quillora::run_serve_command(argc, argv); }

QUILLORA_UI_EXPORT quillora::FolderPicker* quillora_ui_new_folder_picker() { return new quillora::DisplayFolderPicker(); }
