/*
 * Loads and saves the settings as one JSON file and offers both as commands. Each call works out
 * the path afresh from the environment through config_path, so nothing is cached here. A save
 * first test-loads what is on disk, moves it aside if that fails, and only then replaces the file;
 * an error at any step ends the save.
 */
#include "commands/config.h"

#include "models/record_file.h"
#include "utils/atomic_file.h"
#include "utils/file_io.h"
#include "utils/time.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillora {

namespace {

std::optional<std::string> home_folder()
{
    if (char const* home = std::getenv("HOME"); home && *home)
        return std::string(home);
    // An empty HOME counts as unset and falls through to the password database, whose entry is
    // copied because later lookups may overwrite it.
    if (struct passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::string(entry->pw_dir);
    return std::nullopt;
}

std::optional<std::string> base_config_folder()
{
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and must be ignored.
    if (char const* configured = std::getenv("XDG_CONFIG_HOME"); configured && configured[0] == '/')
        return std::string(configured);
    if (auto home = home_folder())
        return *home + "/.config";
    return std::nullopt;
}

}

Result<std::string> config_path()
{
    auto base = base_config_folder();
    if (!base)
        return make_error("unable to determine the configuration directory: no home folder");
    std::string folder = *base + "/com.velmo.quillora";
    // Made on loads too, so a folder that cannot be created fails a read as well; the umask
    // narrows 0777.
    TRY_VOID(create_directories(folder, 0777));
    return folder + "/quillora-config.json";
}

Result<AppConfig> load_app_config()
{
    auto config = TRY(read_record_file(TRY(config_path()), &app_config_from_json));
    // An absent record becomes default settings, while a read error has already returned above.
    return config.value_or(AppConfig {});
}

// Settings that cannot be read are the user's to recover: before a save they are set aside
// beside themselves under a local-time name, as backups are named, never written over.
Result<void> set_aside_unreadable_settings(std::string const& path)
{
    // The test load reads config_path(), not `path`, so callers must pass that same path.
    if (!entry_exists(path) || load_app_config().ok())
        return {};
    std::string const stamp = local_backup_stamp();
    std::string const folder = path.substr(0, path.rfind('/'));
    for (int counter = 0; counter <= 999; ++counter) {
        std::string const candidate = folder + "/quillora-config." + stamp + (counter > 0 ? "-" + std::to_string(counter) : "") + ".json";
        // A taken name moves on to "-1", "-2" up to "-999"; any other failure returns at once.
        if (TRY(rename_to_new_name(path, candidate)) == CreateOutcome::Created)
            return {};
    }
    return make_error("无法生成唯一备份文件名");
}

Result<void> save_app_config(AppConfig const& config)
{
    std::string path = TRY(config_path());
    TRY_VOID(set_aside_unreadable_settings(path));
    TRY_VOID(atomic_replace_file(path, dump_pretty(to_json(config))));
    return {};
}

void register_config_commands(CommandTable& table)
{
    table.add("load_app_config", {}, [](CommandArgs&, AppContext&) { return reply_with(load_app_config()); });
    table.add("save_app_config", { "config" }, [](CommandArgs& args, AppContext&) {
        AppConfig config = args.app_config("config");
        if (auto rejected = args.rejection())
            return *rejected;
        return reply_with(save_app_config(config));
    });
}

}
