#include "commands/folders.h"

#include "utils/path_utils.h"
#include "utils/time.h"

namespace quillora {

namespace {

Result<std::optional<std::string>> choose_folder(FolderPicker* picker)
{
    if (!picker)
        return make_error(no_display_message);
    return picker->choose_folder();
}

}

RootFolderPayload root_payload(std::string const& path)
{
    RootFolderPayload root;
    root.id = path_to_string(path);
    root.name = file_name(path);
    root.path = root.id;
    root.order = 0;
    root.last_opened_at = now_rfc3339();
    return root;
}

Result<std::optional<RootFolderPayload>> select_root_folder(FolderPicker* picker)
{
    auto chosen = TRY(choose_folder(picker));
    if (!chosen)
        return std::optional<RootFolderPayload> {};
    return std::optional<RootFolderPayload> { root_payload(*chosen) };
}

Result<std::optional<std::string>> select_parent_folder(FolderPicker* picker)
{
    auto chosen = TRY(choose_folder(picker));
    if (!chosen)
        return std::optional<std::string> {};
    return std::optional<std::string> { path_to_string(*chosen) };
}

void register_folder_commands(CommandTable& table)
{
    table.add("select_root_folder",
        [](CommandArgs&, AppContext& context) { return reply_with(select_root_folder(context.folder_picker)); });
    table.add("select_parent_folder",
        [](CommandArgs&, AppContext& context) { return reply_with(select_parent_folder(context.folder_picker)); });
}

}
