// The dispatcher's argument decoder: a command name, a line feed, then the arguments as the
// front end would send them. Handlers here decode the way the host's commands do and echo
// what they got, so every decoded value can be held against the JSON it came from.
#include "app/command_table.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace quillora;

namespace {

enum class Decode { Text, TextList, OptionalCount, Config };

struct Argument {
    char const* key;
    Decode decode;
};

// Adds a command that decodes `arguments` in order, as a host command's handler does, and
// answers what it got under the same keys (none as null).
void add_echo_command(CommandTable& table, std::string name, std::vector<Argument> arguments)
{
    std::vector<std::string> keys;
    for (auto const& argument : arguments)
        keys.emplace_back(argument.key);
    table.add(std::move(name), std::move(keys), [arguments](CommandArgs& args, AppContext&) {
        Json echoed = Json::object();
        for (auto const& [key, decode] : arguments) {
            switch (decode) {
            case Decode::Text:
                echoed[key] = args.text(key);
                break;
            case Decode::TextList:
                echoed[key] = args.text_list(key);
                break;
            case Decode::OptionalCount:
                if (auto count = args.optional_count(key))
                    echoed[key] = *count;
                else
                    echoed[key] = nullptr;
                break;
            case Decode::Config:
                echoed[key] = to_json(args.app_config(key));
                break;
            }
        }
        if (auto rejected = args.rejection())
            return *rejected;
        return Reply { ReplyKind::Ok, dump_compact(echoed) };
    });
}

bool holds_nul(Json const& value)
{
    if (value.is_string())
        return value.get_ref<std::string const&>().find('\0') != std::string::npos;
    return value.is_array() && std::ranges::any_of(value, holds_nul);
}

CommandTable const& decoding_table()
{
    static CommandTable const table = [] {
        CommandTable commands;
        add_echo_command(commands, "load_app_config", {});
        add_echo_command(commands, "save_app_config", { { "config", Decode::Config } });
        add_echo_command(commands, "write_text_file", { { "path", Decode::Text }, { "content", Decode::Text } });
        add_echo_command(commands, "read_file_chunk",
            { { "path", Decode::Text }, { "startByte", Decode::OptionalCount }, { "maxBytes", Decode::OptionalCount } });
        add_echo_command(commands, "list_recently_deleted", { { "rootPaths", Decode::TextList } });
        add_echo_command(commands, "rename_path", { { "oldPath", Decode::Text }, { "newName", Decode::Text } });
        add_echo_command(commands, "search_workspace", { { "filePaths", Decode::TextList }, { "query", Decode::Text } });
        return commands;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    auto const newline = input.find('\n');
    std::string_view const name = input.substr(0, newline);
    std::string_view const arguments = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    AppContext context;
    Reply const reply = decoding_table().dispatch(name, arguments, context);
    if (!decoding_table().contains(name)) {
        FUZZ_CHECK(reply.kind == ReplyKind::Rejected && reply.text == "command " + std::string(name) + " not found");
        return 0;
    }
    if (reply.kind == ReplyKind::Rejected) {
        FUZZ_CHECK(reply.text.starts_with("invalid args "));
        FUZZ_CHECK(reply.text.find("command `" + std::string(name) + "`") != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(reply.kind == ReplyKind::Ok);

    // Every decoded value is the one the arguments hold (absent and null both read as none).
    Json const sent = arguments.empty() ? Json::object() : Json::parse(arguments, nullptr, false);
    FUZZ_CHECK(!sent.is_discarded());
    Json const echoed = Json::parse(reply.text);
    if (name == "save_app_config") {
        // The record keeps only its own keys; read again, it is the same record.
        auto again = app_config_from_json(echoed["config"]);
        FUZZ_CHECK(again.ok() && to_json(*again) == echoed["config"]);
        FUZZ_CHECK(sent.is_object() && sent.contains("config"));
        return 0;
    }
    for (auto const& [key, value] : echoed.items()) {
        // Only a note's text and a query may hold a NUL; a name or path holding one is refused.
        if (key != "content" && key != "query")
            FUZZ_CHECK(!holds_nul(value));
        if (value.is_null())
            FUZZ_CHECK(!sent.is_object() || !sent.contains(key) || sent[key].is_null());
        else
            FUZZ_CHECK(sent.is_object() && sent.contains(key) && sent[key] == value);
    }
    return 0;
}
