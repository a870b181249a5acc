#pragma once

#include "app/context.h"
#include "models/app_config.h"
#include "models/json.h"
#include "utils/result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace quillora {

enum class ReplyKind {
    Ok,       // text is the compact JSON result
    Failed,   // text is the command's own message
    Rejected, // unknown command or bad arguments; the command did not run
};

struct Reply {
    ReplyKind kind;
    std::string text;
};

// Decodes one call's arguments in the order the handler asks for them. The first missing or
// mistyped argument is remembered and later reads are skipped, so a handler reads all its
// arguments and then checks `rejection()` once. A name or path holding a NUL is refused here, for
// every door alike; only the texts of notes and queries may hold one.
class CommandArgs {
public:
    CommandArgs(std::string command, Json const& arguments) : m_command(std::move(command)), m_arguments(arguments) { }

    std::string text(char const* key);
    std::vector<std::string> text_list(char const* key);
    std::optional<std::uint64_t> optional_count(char const* key);
    std::optional<std::string> optional_text(char const* key);
    AppConfig app_config(char const* key);

    std::optional<Reply> rejection() const { return m_rejection; }

private:
    Json const* take(char const* key);
    // The value under `key`, or null with the call rejected for the missing key.
    Json const* take_required(char const* key);
    void reject(char const* key, std::string const& reason);

    std::string m_command;
    Json const& m_arguments;
    std::optional<Reply> m_rejection;
};

using CommandHandler = std::function<Reply(CommandArgs&, AppContext&)>;
// A command that may run off the main thread: it touches no shared state, and gives up early
// once `stop` is requested.
using BackgroundHandler = std::function<Reply(CommandArgs&, std::stop_token stop)>;

struct CommandEntry {
    std::string name;
    // The keys the handler decodes, in its order; `quillora call --list` shows them.
    std::vector<std::string> argument_keys;
    // One of the two is set.
    CommandHandler on_main_thread;
    BackgroundHandler in_background;
};

class CommandTable {
public:
    void add(std::string name, std::vector<std::string> argument_keys, CommandHandler handler);
    void add_background(std::string name, std::vector<std::string> argument_keys, BackgroundHandler handler);
    bool contains(std::string_view name) const;
    bool runs_in_background(std::string_view name) const;
    // On the caller's thread, whatever kind the command is.
    Reply dispatch(std::string_view name, std::string_view arguments_json, AppContext& context, std::stop_token stop = {}) const;

    // Every command in the order it was added.
    std::vector<CommandEntry> const& commands() const { return m_commands; }

private:
    CommandEntry const* find(std::string_view name) const;

    std::vector<CommandEntry> m_commands;
};

// The table of every command the host answers.
CommandTable const& host_commands();

// Plain JSON values (strings, booleans, optional texts) need no record writer.
inline Json to_json(std::string const& text) { return Json(text); }
inline Json to_json(bool flag) { return Json(flag); }
template<typename T>
Json to_json(std::optional<T> const& value)
{
    return value ? to_json(*value) : Json(nullptr);
}

template<typename T>
Reply reply_with(Result<T> const& result)
{
    if (!result)
        return Reply { ReplyKind::Failed, result.error().message };
    return Reply { ReplyKind::Ok, dump_compact(to_json(*result)) };
}

inline Reply reply_with(Result<void> const& result)
{
    if (!result)
        return Reply { ReplyKind::Failed, result.error().message };
    return Reply { ReplyKind::Ok, "null" };
}

// Registers a command whose arguments are all texts, decoded in the order of `keys`, and whose
// answer is `command(texts...)`.
template<typename Command, typename... Keys>
void add_text_command(CommandTable& table, std::string name, Command command, Keys... keys)
{
    table.add(std::move(name), { keys... }, [command, keys...](CommandArgs& args, AppContext&) {
        // A braced list is evaluated from left to right, so the keys are decoded in order.
        std::array<std::string, sizeof...(Keys)> const texts { args.text(keys)... };
        if (auto rejected = args.rejection())
            return *rejected;
        return std::apply([&](auto const&... values) { return reply_with(command(values...)); }, texts);
    });
}

// Registers a command whose arguments are one text and then optional counts, decoded in the
// order of the keys, and whose answer is `command(text, counts...)`.
template<typename Command, typename... CountKeys>
void add_text_and_counts_command(CommandTable& table, std::string name, Command command, char const* text_key, CountKeys... count_keys)
{
    table.add(std::move(name), { text_key, count_keys... }, [command, text_key, count_keys...](CommandArgs& args, AppContext&) {
        std::string const text = args.text(text_key);
        std::array<std::optional<std::uint64_t>, sizeof...(CountKeys)> const counts { args.optional_count(count_keys)... };
        if (auto rejected = args.rejection())
            return *rejected;
        return std::apply([&](auto const&... values) { return reply_with(command(text, values...)); }, counts);
    });
}

}
