// The dispatcher's argument decoder: a command name, a line feed, then the arguments as the
// front end would send them. Handlers here decode the way the host's commands do and echo
// what they got, so every decoded value can be held against the JSON it came from.
#include "app/command_table.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace quillora;

namespace {

Reply echo(Json value) { return Reply { ReplyKind::Ok, dump_compact(value) }; }

Json count_json(std::optional<std::uint64_t> count) { return count ? Json(*count) : Json(nullptr); }

CommandTable const& decoding_table()
{
    static CommandTable const table = [] {
        CommandTable commands;
        commands.add("load_app_config", [](CommandArgs&, AppContext&) { return echo(nullptr); });
        commands.add("save_app_config", [](CommandArgs& args, AppContext&) {
            AppConfig config = args.app_config("config");
            if (auto rejected = args.rejection())
                return *rejected;
            return echo(Json { { "config", to_json(config) } });
        });
        commands.add("write_text_file", [](CommandArgs& args, AppContext&) {
            std::string path = args.text("path");
            std::string content = args.text("content");
            if (auto rejected = args.rejection())
                return *rejected;
            return echo(Json { { "path", path }, { "content", content } });
        });
        commands.add("read_file_chunk", [](CommandArgs& args, AppContext&) {
            std::string path = args.text("path");
            auto start_byte = args.optional_count("startByte");
            auto max_bytes = args.optional_count("maxBytes");
            if (auto rejected = args.rejection())
                return *rejected;
            return echo(Json { { "path", path }, { "startByte", count_json(start_byte) }, { "maxBytes", count_json(max_bytes) } });
        });
        commands.add("list_recently_deleted", [](CommandArgs& args, AppContext&) {
            std::vector<std::string> root_paths = args.text_list("rootPaths");
            if (auto rejected = args.rejection())
                return *rejected;
            return echo(Json { { "rootPaths", root_paths } });
        });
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
        if (value.is_null())
            FUZZ_CHECK(!sent.is_object() || !sent.contains(key) || sent[key].is_null());
        else
            FUZZ_CHECK(sent.is_object() && sent.contains(key) && sent[key] == value);
    }
    return 0;
}
