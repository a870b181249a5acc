/*
 * Checks how calls made by command name are decoded, run and answered, along three routes:
 * CommandTable::dispatch directly, a CallQueue, and the quillora program run as its own process.
 * Decoder tests use the small echo table or the real host_commands(), and compare reply texts as
 * well as kinds, so a change of wording in a rejection shows up here. Queue tests collect events
 * in a vector, because the order of answers is what they examine. Command line tests look at the
 * exit code and the output streams instead of a Reply.
 */
#include "app/call_queue.h"
#include "app/command_table.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace quillora;
using namespace quillora::testing;

namespace {

// A table whose handlers echo what they decoded, to see the decoder's choices.
CommandTable echo_table()
{
    CommandTable table;
    table.add("read_file_chunk", { "path", "startByte", "maxBytes" }, [](CommandArgs& args, AppContext&) {
        auto path = args.text("path");
        auto start = args.optional_count("startByte");
        auto max = args.optional_count("maxBytes");
        // A bad argument does not end the reads above; the handler asks once, after all of them,
        // and must return before it uses any decoded value.
        if (auto rejected = args.rejection())
            return *rejected;
        Json echo = Json::object();
        echo["path"] = path;
        // An absent count and an explicit null both come out as null, so the echo shows that the
        // decoder treats them alike.
        echo["startByte"] = start ? Json(*start) : Json(nullptr);
        echo["maxBytes"] = max ? Json(*max) : Json(nullptr);
        return Reply { ReplyKind::Ok, dump_compact(echo) };
    });
    table.add("search_workspace", { "filePaths", "query" }, [](CommandArgs& args, AppContext&) {
        auto paths = args.text_list("filePaths");
        auto query = args.text("query");
        if (auto rejected = args.rejection())
            return *rejected;
        // Only the number of paths is echoed, so an empty list with query x answers 0:x.
        return Reply { ReplyKind::Ok, std::to_string(paths.size()) + ":" + query };
    });
    return table;
}

}

// Runs each call through the echo table and compares the whole reply. Where several arguments are
// bad, the order of the handler's reads decides which one is named: with path missing and maxBytes
// at -1, the answer speaks of path.
TEST(CommandDispatch, DecodesArgumentsInOrderAndRejectsTheFirstBadOne)
{
    struct Case {
        char const* command;
        char const* arguments;
        ReplyKind kind;
        // A view carries its own length, which the reply holding a NUL needs: as a plain C string,
        // the expected five bytes would end after three.
        std::string_view text;
    };
    // The cases cover absent, null and valid counts, then negative, fractional and missing values
    // and wrong types, also inside a list. The NUL cases follow, and the last two fail before any
    // single argument is looked at: a name differing only in letter case, and arguments that are
    // an array.
    Case const cases[] = {
        { "read_file_chunk", R"({"path":"/a.md"})", ReplyKind::Ok, R"({"path":"/a.md","startByte":null,"maxBytes":null})" },
        { "read_file_chunk", R"({"path":"/a.md","startByte":null,"maxBytes":null})", ReplyKind::Ok,
            R"({"path":"/a.md","startByte":null,"maxBytes":null})" },
        { "read_file_chunk", R"({"path":"/a.md","startByte":7,"maxBytes":4096})", ReplyKind::Ok,
            R"({"path":"/a.md","startByte":7,"maxBytes":4096})" },
        { "read_file_chunk", R"({"path":"/a.md","maxBytes":-1})", ReplyKind::Rejected,
            "invalid args `maxBytes` for command `read_file_chunk`: invalid value: integer `-1`, expected a non-negative integer" },
        { "read_file_chunk", R"({"path":"/a.md","maxBytes":4096.5})", ReplyKind::Rejected,
            "invalid args `maxBytes` for command `read_file_chunk`: invalid value: floating point `4096.5`, expected a non-negative integer" },
        { "read_file_chunk", R"({"maxBytes":-1})", ReplyKind::Rejected,
            "invalid args `path` for command `read_file_chunk`: missing required key path" },
        { "read_file_chunk", R"({"path":3})", ReplyKind::Rejected,
            "invalid args `path` for command `read_file_chunk`: invalid type: integer `3`, expected a string" },
        { "search_workspace", R"({"filePaths":[],"query":"x"})", ReplyKind::Ok, "0:x" },
        { "search_workspace", R"({"filePaths":["/a",1],"query":"x"})", ReplyKind::Rejected,
            "invalid args `filePaths` for command `search_workspace`: invalid type: integer `1`, expected a string" },
        // A NUL would cut a path short at the system call; a query may hold one.
        { "read_file_chunk", R"({"path":"/secret.key\u0000.md"})", ReplyKind::Rejected,
            "invalid args `path` for command `read_file_chunk`: a name or path must not hold a NUL character" },
        { "search_workspace", R"({"filePaths":["/a.md","/b\u0000.md"],"query":"x"})", ReplyKind::Rejected,
            "invalid args `filePaths` for command `search_workspace`: a name or path must not hold a NUL character" },
        { "search_workspace", R"({"filePaths":[],"query":"a\u0000b"})", ReplyKind::Ok, std::string_view("0:a\0b", 5) },
        { "Read_File_Chunk", "{}", ReplyKind::Rejected, "command Read_File_Chunk not found" },
        { "read_file_chunk", "[1]", ReplyKind::Rejected,
            "invalid args for command `read_file_chunk`: expected an object of named arguments" },
    };
    CommandTable const table = echo_table();
    AppContext context;
    for (auto const& c : cases) {
        Reply reply = table.dispatch(c.command, c.arguments, context);
        EXPECT_EQ(reply.kind, c.kind) << c.arguments;
        EXPECT_EQ(reply.text, c.text) << c.arguments;
    }
}

// Uses the real commands on a real folder, so a NUL that slipped through would leave a trace on
// disk. The second half shows the limit of the rule: it holds for names and paths, not for
// content.
TEST(CommandDispatch, ANameOrPathHoldingANulIsRefusedBeforeTheDiskIsTouched)
{
    TempFolder folder;
    folder.write("secret.key", "key");
    folder.write("note.md", "note");
    // The length is given because the constructor taking only a C string would stop at the NUL and
    // produce an empty string.
    std::string const nul("\0", 1);
    // Going through Json leaves the escaping of the NUL to the writer, so each call carries
    // well-formed JSON.
    auto arguments = [](std::initializer_list<std::pair<char const*, std::string>> pairs) {
        Json object = Json::object();
        for (auto const& [key, value] : pairs)
            object[key] = value;
        return dump_compact(object);
    };
    struct Case {
        char const* command;
        std::string arguments;
        char const* key;
    };
    // The part before each NUL is chosen to matter if the text were cut there: secret.key and
    // note.md exist and could be read, renamed or moved, while plain, c and new would appear as
    // new entries.
    Case const cases[] = {
        { "read_text_file", arguments({ { "path", folder.child("secret.key") + nul + ".md" } }), "path" },
        { "write_text_file", arguments({ { "path", folder.child("plain") + nul + ".md" }, { "content", "x" } }), "path" },
        { "create_file", arguments({ { "parentPath", folder.path() }, { "fileName", "c" + nul + ".md" } }), "fileName" },
        { "rename_path", arguments({ { "oldPath", folder.child("note.md") }, { "newName", "new" + nul + "nul" } }), "newName" },
        { "move_path", arguments({ { "sourcePath", folder.child("note.md") + nul + "x" }, { "targetFolder", folder.path() } }), "sourcePath" },
    };
    AppContext context;
    for (auto const& c : cases) {
        Reply const reply = host_commands().dispatch(c.command, c.arguments, context);
        EXPECT_EQ(reply.kind, ReplyKind::Rejected) << c.command;
        EXPECT_EQ(reply.text,
            "invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: a name or path must not hold a NUL character");
    }
    // These are the names the cut texts would have created.
    for (auto name : { "plain", "c", "new" })
        EXPECT_FALSE(exists(folder.child(name))) << name;
    // Still at its old path with its old text, so neither the rename nor the move took effect.
    EXPECT_EQ(read_bytes(folder.child("note.md")), "note");

    // A note's text may hold a NUL.
    Reply const written = host_commands().dispatch("write_text_file",
        arguments({ { "path", folder.child("note.md") }, { "content", "a" + nul + "b" } }), context);
    EXPECT_EQ(written.kind, ReplyKind::Ok) << written.text;
    EXPECT_EQ(read_bytes(folder.child("note.md")), "a" + nul + "b");

    // The command line decodes the same way.
    auto call = quillora_call("read_text_file", arguments({ { "path", folder.child("secret.key") + nul + ".md" } }));
    // The program ends with 2 for a rejected call, and the empty output shows that the content of
    // secret.key was not printed.
    EXPECT_EQ(call.exit_code, 2);
    EXPECT_EQ(call.out, "");
}

// Ties the order of argument_keys to the order in which each handler reads, for the whole host
// table. A command added with its keys listed in another order than it reads them fails here.
TEST(CommandDispatch, EveryHostCommandDecodesItsFirstListedKeyFirst)
{
    // `true` fits no argument type, so each call is rejected before its command runs, naming
    // the key the handler reads first: the first key `quillora call --list` shows.
    AppContext context;
    for (auto const& command : host_commands().commands()) {
        // Without keys there is nothing to reject, and dispatching would run the command for real.
        if (command.argument_keys.empty())
            continue;
        Json arguments = Json::object();
        // Every key gets a bad value, so the reply names whichever one the handler met first.
        for (auto const& key : command.argument_keys)
            arguments[key] = true;
        Reply reply = host_commands().dispatch(command.name, dump_compact(arguments), context);
        EXPECT_EQ(reply.kind, ReplyKind::Rejected) << command.name;
        // Only the start is compared, since the reason after it depends on the type the command
        // expected.
        EXPECT_TRUE(reply.text.starts_with("invalid args `" + command.argument_keys.front() + "` for command `" + command.name + "`"))
            << reply.text;
    }
}

// Pins the depth limit from both sides: the deepest arguments that pass, then one level more. The
// nested value sits under a key the echo handler does not read, so the refusal concerns the
// arguments as a whole and names no key.
TEST(CommandDispatch, ArgumentsNestedTooDeeplyAreRejectedWhereverTheyAreRead)
{
    // A depth of 2 gives {"path":"/a.md","unused":[[]]}, which is three levels counting the
    // object.
    auto nested = [](std::size_t depth) {
        return R"({"path":"/a.md","unused":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    CommandTable const table = echo_table();
    AppContext context;
    // The outer object and the arrays inside it make max_json_depth levels.
    EXPECT_EQ(table.dispatch("read_file_chunk", nested(max_json_depth - 1), context).kind, ReplyKind::Ok);
    Reply const deep = table.dispatch("read_file_chunk", nested(max_json_depth), context);
    EXPECT_EQ(deep.kind, ReplyKind::Rejected);
    EXPECT_EQ(deep.text, "invalid args for command `read_file_chunk`: the arguments are nested too deeply");

    // The command line reads its arguments the same way, from standard input too.
    auto call = run_process({ QUILLORA_BINARY, "call", "read_file_preview", "-" }, nested(2'000'000));
    EXPECT_EQ(call.exit_code, 2);
    EXPECT_EQ(call.err, "invalid args for command `read_file_preview`: the arguments are nested too deeply\n");
}

// A call submitted from inside a running handler must wait until that handler has returned and its
// answer has been delivered. The recorded order would show an inner call that ran in the middle of
// the outer one.
TEST(CommandDispatch, QueueAnswersCallsMadeDuringACallAfterIt)
{
    CommandTable table;
    // The handler needs the queue, but the queue is built from the table that holds the handler.
    // The pointer breaks the circle and is set before the first submit.
    CallQueue* queue_ref = nullptr;
    std::vector<std::string> order;
    table.add("outer", {}, [&](CommandArgs&, AppContext&) {
        // Like the folder chooser's nested loop: another call arrives while this one runs.
        queue_ref->submit("inner", "{}", [&](Reply const&) { order.push_back("inner answered"); });
        order.push_back("outer finished");
        return Reply { ReplyKind::Ok, "null" };
    });
    table.add("inner", {}, [&](CommandArgs&, AppContext&) {
        order.push_back("inner ran");
        return Reply { ReplyKind::Ok, "null" };
    });
    AppContext context;
    CallQueue queue(table, context);
    queue_ref = &queue;
    queue.submit("outer", "{}", [&](Reply const&) { order.push_back("outer answered"); });
    // No main loop runs in between, so all four events happen before the outer submit returns.
    EXPECT_EQ(order, (std::vector<std::string> { "outer finished", "outer answered", "inner ran", "inner answered" }));
}

// The search handler blocks until it is stopped or released, which lets the test decide when each
// search may end. If it ran on the calling thread, the first submit would not return.
TEST(CommandDispatch, ABackgroundCallLetsLaterCallsThroughAndANewerOneStopsIt)
{
    CommandTable table;
    // Atomic because the test sets it while a search on another thread is polling it.
    std::atomic<bool> released { false };
    table.add_background("search", { "name" }, [&](CommandArgs& args, std::stop_token stop) {
        std::string const name = args.text("name");
        while (!stop.stop_requested() && !released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The stop request is looked at again after the loop and wins over released, so a search
        // that sees both answers stopped.
        return stop.stop_requested() ? Reply { ReplyKind::Failed, name + " stopped" } : Reply { ReplyKind::Ok, name + " done" };
    });
    table.add("save", {}, [](CommandArgs&, AppContext&) { return Reply { ReplyKind::Ok, "saved" }; });
    AppContext context;
    CallQueue queue(table, context);
    std::vector<std::string> answers;
    // No lock guards answers: replies are recorded either within submit or from the main loop,
    // both on this thread.
    auto record = [&](Reply const& reply) { answers.push_back(reply.text); };

    queue.submit("search", R"({"name":"first"})", record);
    queue.submit("save", "{}", record);
    // Answered at once, though the search before it is still running.
    EXPECT_EQ(answers, std::vector<std::string> { "saved" });
    // This must come before the release. Released earlier, the first search could end as done
    // before anything asked it to stop.
    queue.submit("search", R"({"name":"second"})", record);
    released = true;

    // Background answers arrive on the main loop.
    bool timed_out = false;
    // The iteration below blocks until some source is ready, so this timer both wakes it and ends
    // the wait if an answer fails to arrive within 20 seconds.
    guint const watchdog = g_timeout_add_seconds(20, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &timed_out);
    while (answers.size() < 3 && !timed_out)
        g_main_context_iteration(nullptr, TRUE);
    // A timer that has fired removed itself by its return value; removing it a second time would
    // make GLib complain.
    if (!timed_out)
        g_source_remove(watchdog);
    // The two searches end on their own threads, in no fixed order. Sorting leaves the first
    // answer, saved, in its place and puts the rest in a known order.
    std::sort(answers.begin() + 1, answers.end());
    EXPECT_EQ(answers, (std::vector<std::string> { "saved", "first stopped", "second done" }));
}

// A call refused before its command runs, for an unknown name or arguments that do not decode,
// exits with 2; a command that ran and failed exits with 1. In each case the message goes to the
// error stream with a line break added.
TEST(CommandLine, ExitCodesSeparateSuccessFailureAndRejection)
{
    auto unknown = quillora_call("nope");
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.err, "command nope not found (quillora call --list names every command)\n");

    // An object is the right type for config, so this rejection comes from decoding its fields,
    // one level below the argument itself.
    auto bad = quillora_call("save_app_config", R"({"config":{}})");
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.err, "invalid args `config` for command `save_app_config`: missing field `rootFolders`\n");

    // No display in the test environment: the chooser cannot open, a command failure.
    auto picker = quillora_call("select_parent_folder", "{}", { "DISPLAY=", "WAYLAND_DISPLAY=" });
    EXPECT_EQ(picker.exit_code, 1);
    EXPECT_EQ(picker.err, std::string(no_display_message) + "\n");
}
