// Every command that replaces or adds a file, run under a shim that fails one system call:
// a failure is reported as such, the old bytes stay, nothing half-written is left, and the
// same call succeeds once the disk behaves again.
#include "commands/config.h"
#include "commands/trash.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "utils/os_error.h"
#include "utils/trash_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <map>

using namespace quillora;
using namespace quillora::testing;

namespace {

// How the command under test is called on its fixture.
struct Call {
    std::string command;
    std::string args;
    std::vector<std::string> env;
};

using Check = std::function<::testing::AssertionResult(TreeSnapshot const& before, TreeSnapshot const& after)>;

struct Subject {
    char const* name;
    // How many calls of each kind the command makes below its folder (writes: at least); a
    // fault aimed past them never strikes.
    std::map<std::string, int> calls;
    std::function<Call(TempFolder const&)> prepare;
    // Whether `after` shows the command's work done, whole and consistent, on top of `before`.
    Check complete;
};

struct Fault {
    char const* name;
    char const* spec;
    int error_number; // 0: a short write, which is no error
    std::string op() const { return std::string(spec).substr(0, std::string(spec).find(':')); }
    int nth() const { return std::stoi(std::string(spec).substr(std::string(spec).rfind(':') + 1)); }
};

Fault const faults[] = {
    { "EnospcAtFirstWrite", "write:ENOSPC:1", ENOSPC },
    { "EnospcAtLaterWrite", "write:ENOSPC:3", ENOSPC },
    { "ShortWrite", "write:short:1", 0 },
    { "EioAtFsync", "fsync:EIO:1", EIO },
    { "EioAtFolderFsync", "dirfsync:EIO:1", EIO },
    { "ExdevAtRename", "rename:EXDEV:1", EXDEV },
    { "EaccesAtRename", "rename:EACCES:1", EACCES },
    // The Recently Deleted commands rename twice, the item and the index: this reaches the later one.
    { "ExdevAtSecondRename", "rename:EXDEV:2", EXDEV },
    { "EdquotAtClose", "close:EDQUOT:1", EDQUOT },
};

// Writes are cut into pieces of this size, so that every file here takes several write calls
// and "a later write" fails with part of the file already on disk.
constexpr char const write_chunk[] = "4096";

// Text of `length` bytes or a little more, with multi-byte characters, unique to `tag`.
std::string long_text(std::string const& tag, std::size_t length)
{
    std::string text;
    while (text.size() < length)
        text += tag + " 段落 " + std::to_string(text.size()) + " — ünïcödé\n";
    return text;
}

::testing::AssertionResult same_tree(TreeSnapshot const& expected, TreeSnapshot const& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (auto const& [path, state] : expected) {
        if (!actual.contains(path))
            failure << "missing: " << path << "\n";
        else if (actual.at(path) != state)
            failure << "changed: " << path << "\n";
    }
    for (auto const& [path, state] : actual) {
        if (!expected.contains(path))
            failure << "extra: " << path << "\n";
    }
    return failure;
}

AppConfig settings_with_layout(std::string const& tag)
{
    AppConfig config;
    config.layout_density = tag;
    config.custom_editor_layout = Json { { "notes", long_text(tag, 20000) } };
    return config;
}

char const settings_file[] = "config/com.velmo.quillora/quillora-config.json";

Subject const save_settings {
    "SaveAppConfig",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "rename", 1 }, { "close", 1 } },
    [](TempFolder const& folder) {
        std::string const file = folder.write(settings_file, dump_pretty(to_json(settings_with_layout("old"))));
        chmod(file.c_str(), 0600);
        return Call { "save_app_config", "{\"config\":" + dump_compact(to_json(settings_with_layout("new"))) + "}",
            { "XDG_CONFIG_HOME=" + folder.child("config") } };
    },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        TreeSnapshot expected = before;
        expected[settings_file].bytes = dump_pretty(to_json(settings_with_layout("new")));
        return same_tree(expected, after);
    },
};

// The notes folder every file command works in, with one note of mode 0640.
std::string const note_text = long_text("old", 20000);

std::string prepare_note(TempFolder const& folder, std::string const& relative)
{
    std::string const path = folder.write(relative, note_text);
    chmod(path.c_str(), 0640);
    return path;
}

Call path_call(char const* command, std::string const& path) { return { command, dump_compact(Json { { "path", path } }), {} }; }

// `after` is `before` plus one file whose name `is_new` accepts, holding the note's bytes and mode.
::testing::AssertionResult one_copy_added(TreeSnapshot const& before, TreeSnapshot const& after,
    std::function<bool(std::string const&)> const& is_new)
{
    TreeSnapshot rest = after;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (!before.contains(it->first) && is_new(it->first)) {
            if (it->second != EntryState { 0640, false, note_text })
                return ::testing::AssertionFailure() << it->first << " is not a whole copy";
            rest.erase(it);
            return same_tree(before, rest);
        }
    }
    return ::testing::AssertionFailure() << "no copy among:\n" << describe(after);
}

std::string const new_note_text = long_text("new", 24000);

Subject const write_note {
    "WriteTextFile",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "rename", 1 }, { "close", 1 } },
    [](TempFolder const& folder) {
        std::string const path = prepare_note(folder, "notes/a.md");
        return Call { "write_text_file", dump_compact(Json { { "path", path }, { "content", new_note_text } }), {} };
    },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        TreeSnapshot expected = before;
        expected["notes/a.md"].bytes = new_note_text;
        return same_tree(expected, after);
    },
};

// A backup is the only copy of a note's text before the clean-up rewrites it, so it is
// synced, and its folder too, before the command answers.
Subject const back_up_note {
    "BackupTextFile",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "close", 1 } },
    [](TempFolder const& folder) { return path_call("backup_text_file", prepare_note(folder, "notes/a.md")); },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        return one_copy_added(before, after, [](std::string const& name) {
            return name.starts_with("notes/.quillora-backup/a.") && name.ends_with(".md");
        });
    },
};

Subject const duplicate_note {
    "DuplicateFile",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "close", 1 } },
    [](TempFolder const& folder) { return path_call("duplicate_file", prepare_note(folder, "notes/Plan.md")); },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        return one_copy_added(before, after, [](std::string const& name) { return name == "notes/Plan 副本.md"; });
    },
};

// A root with a note and a trash index long enough to take several writes: older records
// whose items lie in the trash folder.
char const index_file[] = "root/.quillora-trash/trash-index.json";

std::string prepare_root(TempFolder const& folder)
{
    std::string const root = folder.make_folder("root");
    prepare_note(folder, "root/notes/a.md");
    std::vector<DeletedFile> older;
    for (int i = 0; i < 60; ++i) {
        DeletedFile item;
        item.id = "trash_older_" + std::to_string(i);
        item.name = "older " + std::to_string(i) + ".md";
        item.original_path = root + "/" + item.name;
        item.trash_path = folder.write("root/.quillora-trash/20260101_000000_" + item.name, "older");
        item.deleted_at = "2026-01-01T00:00:00+00:00";
        item.extension = "md";
        older.push_back(item);
    }
    EXPECT_TRUE(write_trash_index(root, older).ok());
    return root;
}

// The index as a snapshot holds it; an empty index when it is unreadable, so checks fail.
std::vector<DeletedFile> index_items(TreeSnapshot const& tree)
{
    auto document = JsonDocument::parse(tree.contains(index_file) ? tree.at(index_file).bytes : "", DuplicateKeys::Reject);
    if (!document)
        return {};
    auto index = trash_index_from_json(document->root());
    return index ? index->items : std::vector<DeletedFile> {};
}

Json records_json(std::vector<DeletedFile> const& items, std::size_t from)
{
    return to_json(std::vector<DeletedFile>(items.begin() + static_cast<std::ptrdiff_t>(std::min(from, items.size())), items.end()));
}

// The relative path of a record's trash item, when it lies in the fixture's trash folder.
std::string trash_item_key(DeletedFile const& record)
{
    std::string const key = "root/.quillora-trash/" + record.trash_path.substr(record.trash_path.rfind('/') + 1);
    return record.trash_path.ends_with("/" + key) ? key : "(outside the trash folder: " + record.trash_path + ")";
}

EntryState const note_state { 0640, false, note_text };

Subject const move_to_trash {
    "MoveToRecentlyDeleted",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "rename", 2 }, { "close", 1 } },
    [](TempFolder const& folder) {
        std::string const root = prepare_root(folder);
        return Call { "move_to_recently_deleted", dump_compact(Json { { "path", root + "/notes/a.md" }, { "rootPath", root } }), {} };
    },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        // The item is where its new record, at the front of the index, says.
        auto const items = index_items(after);
        if (items.empty() || !items[0].original_path.ends_with("/root/notes/a.md")
            || records_json(items, 1) != records_json(index_items(before), 0))
            return ::testing::AssertionFailure() << "index:\n" << (after.contains(index_file) ? after.at(index_file).bytes : "(none)");
        TreeSnapshot expected = before;
        expected.erase("root/notes/a.md");
        expected[trash_item_key(items[0])] = note_state;
        expected[index_file] = after.at(index_file);
        return same_tree(expected, after);
    },
};

Subject const restore_from_trash {
    "RestoreDeletedFile",
    { { "write", 3 }, { "fsync", 1 }, { "dirfsync", 1 }, { "rename", 2 }, { "close", 1 } },
    [](TempFolder const& folder) {
        std::string const root = prepare_root(folder);
        auto moved = move_to_recently_deleted(root + "/notes/a.md", root);
        EXPECT_TRUE(moved.ok());
        return Call { "restore_deleted_file", dump_compact(Json { { "trashId", moved ? moved->id : "" }, { "rootPath", root } }), {} };
    },
    [](TreeSnapshot const& before, TreeSnapshot const& after) {
        // The item is back in place and its record, the first one, is gone.
        auto const old_items = index_items(before);
        if (old_items.empty() || records_json(index_items(after), 0) != records_json(old_items, 1))
            return ::testing::AssertionFailure() << "index:\n" << (after.contains(index_file) ? after.at(index_file).bytes : "(none)");
        TreeSnapshot expected = before;
        expected.erase(trash_item_key(old_items[0]));
        expected["root/notes/a.md"] = note_state;
        expected[index_file] = after.at(index_file);
        return same_tree(expected, after);
    },
};

std::vector<Subject> const subjects { save_settings, write_note, back_up_note, duplicate_note, move_to_trash, restore_from_trash };

std::vector<std::string> with(std::vector<std::string> env, std::vector<std::string> const& more)
{
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

// The shim is preloaded ahead of the sanitizer runtime; that order is harmless here.
std::string asan_options()
{
    char const* current = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (current ? current : "") + ":verify_asan_link_order=0";
}

// Names in failure messages instead of the parameters' bytes.
void PrintTo(Subject const& subject, std::ostream* out) { *out << subject.name; }
void PrintTo(Fault const& fault, std::ostream* out) { *out << fault.spec; }

class FaultTable : public ::testing::TestWithParam<std::tuple<Subject, Fault>> { };

}

TEST_P(FaultTable, FailsCleanlyAndSucceedsOnceTheFaultIsGone)
{
    auto const& [subject, fault] = GetParam();
    TempFolder folder;
    TempFolder scratch;
    Call const call = subject.prepare(folder);
    TreeSnapshot const before = snapshot_tree(folder.path());
    std::string const log = scratch.child("strikes");

    auto const faulty = quillora_call(call.command, call.args,
        with(call.env,
            { std::string("LD_PRELOAD=") + QUILLORA_FAULT_SHIM, std::string("QUILLORA_FAULT=") + fault.spec,
                "QUILLORA_FAULT_ROOT=" + folder.path(), "QUILLORA_FAULT_LOG=" + log,
                std::string("QUILLORA_FAULT_CHUNK=") + write_chunk, asan_options() }));
    TreeSnapshot const after = snapshot_tree(folder.path());
    bool const struck = exists(log);
    bool const reached = subject.calls.contains(fault.op()) && subject.calls.at(fault.op()) >= fault.nth();
    ASSERT_EQ(struck, reached) << "the fault " << fault.spec << " struck: " << struck;

    if (!struck || fault.error_number == 0) {
        // A short write is retried; a call the command never makes cannot fail it.
        ASSERT_EQ(faulty.exit_code, 0) << faulty.err;
        EXPECT_TRUE(subject.complete(before, after));
        return;
    }
    EXPECT_EQ(faulty.exit_code, 1) << faulty.out;
    EXPECT_EQ(faulty.err, os_error_text(fault.error_number) + "\n");
    if (after != before) {
        // Only a failed sync of the folder comes after the new content is in place; the
        // failure still has to be told, and what is on disk has to be whole.
        EXPECT_EQ(fault.op(), "dirfsync") << "changed by a failed call:\n" << describe(after);
        EXPECT_TRUE(subject.complete(before, after));
        return;
    }
    auto const retried = quillora_call(call.command, call.args, call.env);
    ASSERT_EQ(retried.exit_code, 0) << retried.err;
    EXPECT_TRUE(subject.complete(before, snapshot_tree(folder.path())));
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultTable, ::testing::Combine(::testing::ValuesIn(subjects), ::testing::ValuesIn(faults)),
    [](auto const& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });
