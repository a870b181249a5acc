/*
 * Finds a command by name, decodes its JSON arguments and runs its handler. `dispatch` parses the
 * argument text into an object and lends it to a CommandArgs, which the handler reads key by key.
 * The reads go through `take`, and one that fails records a rejection and yields an empty value,
 * so a handler must test `rejection()` before acting on what it read. An unknown command or
 * malformed argument text is answered before a handler is reached.
 */
#include "app/command_table.h"

#include <algorithm>

namespace quillora {

namespace {

// Texts the user wrote, which may hold any character. Every other text names a file, a folder,
// a link or a Recently Deleted entry and reaches the system as a C string, which a NUL would
// cut short: `a.key\0.md` would pass as Markdown and open `a.key`.
bool is_free_text(char const* key)
{
    return std::string_view(key) == "content" || std::string_view(key) == "query";
}

constexpr char const* holds_nul_reason = "a name or path must not hold a NUL character";

}

// Null means either that the key is absent or that an earlier argument was rejected. The pointer
// leads into the caller's JSON object.
Json const* CommandArgs::take(char const* key)
{
    if (m_rejection)
        return nullptr;
    auto found = m_arguments.find(key);
    return found == m_arguments.end() ? nullptr : &*found;
}

Json const* CommandArgs::take_required(char const* key)
{
    // `take` would also answer null after an earlier rejection, and the missing-key message below
    // would then replace the first reason.
    if (m_rejection)
        return nullptr;
    Json const* value = take(key);
    if (!value)
        reject(key, "missing required key " + std::string(key));
    return value;
}

// Overwrites whatever is stored, so the readers call it only after finding no earlier rejection. A
// `rename_path` call without `newName` reads: invalid args `newName` for command `rename_path`:
// missing required key newName.
void CommandArgs::reject(char const* key, std::string const& reason)
{
    m_rejection = Reply { ReplyKind::Rejected,
        "invalid args `" + std::string(key) + "` for command `" + m_command + "`: " + reason };
}

// An empty result may be a genuine empty argument or a rejected one; only `rejection()` tells them
// apart.
std::string CommandArgs::text(char const* key)
{
    Json const* value = take_required(key);
    if (!value)
        return {};
    if (!value->is_string()) {
        reject(key, "invalid type: " + describe_json_value(*value) + ", expected a string");
        return {};
    }
    std::string text = value->get<std::string>();
    if (!is_free_text(key) && text.find('\0') != std::string::npos) {
        reject(key, holds_nul_reason);
        return {};
    }
    return text;
}

std::vector<std::string> CommandArgs::text_list(char const* key)
{
    Json const* value = take_required(key);
    if (!value)
        return {};
    if (!value->is_array()) {
        reject(key, "invalid type: " + describe_json_value(*value) + ", expected a sequence of strings");
        return {};
    }
    std::vector<std::string> texts;
    texts.reserve(value->size());
    for (auto const& element : *value) {
        if (!element.is_string()) {
            reject(key, "invalid type: " + describe_json_value(element) + ", expected a string");
            return {};
        }
        texts.push_back(element.get<std::string>());
        // Applies whatever the key is, without the exemption `text` makes for free texts. One bad
        // element drops the whole list.
        if (texts.back().find('\0') != std::string::npos) {
            reject(key, holds_nul_reason);
            return {};
        }
    }
    return texts;
}

std::optional<std::uint64_t> CommandArgs::optional_count(char const* key)
{
    if (m_rejection)
        return std::nullopt;
    Json const* value = take(key);
    if (!value || value->is_null())
        return std::nullopt;
    // Holds for whole numbers from 0 up: -1 and 2.0 are both rejected, not converted.
    if (!value->is_number_unsigned()) {
        reject(key, "invalid value: " + describe_json_value(*value) + ", expected a non-negative integer");
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

std::optional<std::string> CommandArgs::optional_text(char const* key)
{
    Json const* value = take(key);
    if (!value || value->is_null())
        return std::nullopt;
    // Reads the key again so that the type and NUL rules of `text` apply. A rejected value comes
    // back as a present but empty string, not as an absent one.
    return text(key);
}

// Answers default settings when the argument is rejected, so a caller that saved them unchecked
// would replace the user's own.
AppConfig CommandArgs::app_config(char const* key)
{
    Json const* value = take_required(key);
    if (!value)
        return {};
    auto config = app_config_from_json(*value);
    if (!config) {
        reject(key, config.error().reason);
        return {};
    }
    return std::move(config).value();
}

void CommandTable::add(std::string name, std::vector<std::string> argument_keys, CommandHandler handler)
{
    m_commands.push_back(CommandEntry { std::move(name), std::move(argument_keys), std::move(handler), {} });
}

void CommandTable::add_background(std::string name, std::vector<std::string> argument_keys, BackgroundHandler handler)
{
    m_commands.push_back(CommandEntry { std::move(name), std::move(argument_keys), {}, std::move(handler) });
}

// The pointer leads into the vector, so a later `add` may invalidate it. Were a name added twice,
// the earlier entry would be found.
CommandEntry const* CommandTable::find(std::string_view name) const
{
    auto found = std::ranges::find(m_commands, name, &CommandEntry::name);
    return found == m_commands.end() ? nullptr : &*found;
}

bool CommandTable::contains(std::string_view name) const { return find(name) != nullptr; }

bool CommandTable::runs_in_background(std::string_view name) const
{
    CommandEntry const* command = find(name);
    return command && command->in_background;
}

Reply CommandTable::dispatch(std::string_view name, std::string_view arguments_json, AppContext& context, std::stop_token stop) const
{
    CommandEntry const* command = find(name);
    if (!command)
        return Reply { ReplyKind::Rejected, "command " + std::string(name) + " not found" };

    Json arguments = Json::object();
    // Empty text and a JSON `null` both count as no arguments, so a command without keys runs and
    // one with required keys names the first it misses.
    if (!arguments_json.empty()) {
        auto parsed = parse_json(arguments_json);
        if (!parsed)
            return Reply { ReplyKind::Rejected,
                "invalid args for command `" + std::string(name) + "`: the arguments are " + parsed.error().message };
        arguments = std::move(*parsed);
        if (arguments.is_null())
            arguments = Json::object();
        if (!arguments.is_object())
            return Reply { ReplyKind::Rejected,
                "invalid args for command `" + std::string(name) + "`: expected an object of named arguments" };
    }
    // Keeps a reference to `arguments`, which therefore has to outlive the handler's call.
    CommandArgs args(std::string(name), arguments);
    // An unset handler tests false, which is how the two kinds are told apart. A background
    // handler gets the stop token but no context; the other kind gets the context and no token.
    if (command->in_background)
        return command->in_background(args, std::move(stop));
    return command->on_main_thread(args, context);
}

}
