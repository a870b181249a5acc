/*
 * Checks reading, chunked reading, saving and backing up of text files, mostly by calling the
 * command functions directly on files in a temp folder that each test makes for itself. Where the
 * argument checks matter, the call goes through the built executable instead. The tests compare
 * exact messages, byte offsets, modes and folder listings, so a changed wording or a leftover temp
 * file fails them. The backup tests also set the time zone, because backup names carry the local
 * time and the expected names are built with the same clock.
 */
#include "commands/text_files.h"
#include "support/process.h"
#include "support/refusals.h"
#include "support/temp_folder.h"
#include "utils/atomic_file.h"
#include "utils/ignore_rules.h"
#include "utils/path_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

using namespace quillora;
using namespace quillora::testing;

namespace {

// Lists one level only, hidden names and folders included, so a leftover temp file or backup
// folder shows up. The iterator gives no fixed order, hence the sort before lists are compared.
std::vector<std::string> entries_of(std::string const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links. The mask keeps the permission bits with setuid, setgid and sticky, and drops the
// file type, so the answer compares directly with values such as 0600.
mode_t mode_of(std::string const& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Builds the stamp in the form backup names use, e.g. 20250101-120000: always 15 characters,
// largest unit first, so comparing two stamps as strings compares their times. It follows the TZ
// in force when it is called.
std::string local_stamp(time_t when)
{
    struct tm parts {};
    localtime_r(&when, &parts);
    char text[32];
    strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}

TEST(ReadTextFile, AnswersTheWholeTextOfSupportedFilesOnly)
{
    TempFolder folder;
    // Mixes a CRLF with a byte order mark in mid-text; both must come back untouched. The literal
    // is split before "body" because a hex escape takes every hex digit that follows, and the "b"
    // would be read as part of \xBF.
    std::string const text = "# 标题\r\n\xEF\xBB\xBF" "body";
    EXPECT_EQ(*read_text_file(folder.write("a.MD", text)), text);
    EXPECT_EQ(*read_text_file(folder.write(".hidden/b.md", "b")), "b"); // no ignore rules here

    // The files are made while this list is built, before the first command runs. In bad.md, \xC3
    // opens a two-byte character but "(" cannot continue it.
    expect_refusals(
        {
            { folder.write("photo.png", "x"), "不支持读取该文件类型" },
            { folder.write("README", "x"), "不支持读取该文件类型" },
            { folder.write("bad.md", "ok\xC3("), "stream did not contain valid UTF-8" },
            { folder.child("gone.md"), "No such file or directory (os error 2)" },
            { folder.make_folder("dir.md"), "只能读取文件内容" },
        },
        read_text_file);
}

TEST(ReadFileChunk, ChunksEndBeforeAndStartAtAWholeCharacter)
{
    TempFolder folder;
    // "中" takes the bytes 65535, 65536 and 65537.
    std::string const content = std::string(65535, 'a') + "中" + std::string(100, 'b');
    std::string const path = folder.write("big.md", content);

    // The request covers bytes 0 to 65535, and the last of them is the first byte of "中". The
    // chunk therefore gives that byte up and ends at 65535, one short of what was asked.
    auto first = read_file_chunk(path, 0, 65536);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->start_byte, 0u);
    EXPECT_EQ(first->end_byte, 65535u);
    EXPECT_EQ(first->text, std::string(65535, 'a'));
    EXPECT_FALSE(first->eof);
    EXPECT_EQ(first->size_bytes, content.size());
    EXPECT_EQ(first->path, path);

    // Going on from the previous end_byte must neither lose nor repeat a byte. Here 103 bytes are
    // left, 3 for "中" and 100 for the "b" run, so the chunk ends at 65638, the file's size.
    auto second = read_file_chunk(path, first->end_byte, 65536);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->start_byte, 65535u);
    EXPECT_EQ(second->end_byte, content.size());
    EXPECT_EQ(second->text, "中" + std::string(100, 'b'));
    EXPECT_TRUE(second->eof);

    struct Case {
        std::uint64_t start;
        std::uint64_t expected_start;
        char const* text_begins;
    };
    // Starts inside the character move forward past it.
    Case const inside[] = { { 65536, 65538, "bbb" }, { 65537, 65538, "bbb" }, { 65534, 65534, "a中" } };
    for (auto const& c : inside) {
        auto chunk = read_file_chunk(path, c.start, 300);
        ASSERT_TRUE(chunk.ok()) << c.start;
        EXPECT_EQ(chunk->start_byte, c.expected_start) << c.start;
        EXPECT_TRUE(chunk->text.starts_with(c.text_begins)) << c.start;
        // The offsets count bytes and must fit the text given back even when the start was moved,
        // since a reader uses end_byte as its next start.
        EXPECT_EQ(chunk->end_byte - chunk->start_byte, chunk->text.size());
    }
}

TEST(ReadFileChunk, MaxBytesIsClampedAndDefaults)
{
    TempFolder folder;
    std::string const path = folder.write("long.txt", std::string(3 << 20, 'x'));
    struct Case {
        std::optional<std::uint64_t> max_bytes;
        std::uint64_t length;
    };
    // Requests are held between 256 and 1048576 bytes: 10 is raised to 256 and 5000000 is cut to
    // 1048576, while no value means 65536. The 3 MiB file is longer than the largest chunk and all
    // ASCII, so neither the end of the file nor a split character shortens a result.
    Case const cases[] = { { std::nullopt, 65536 }, { 10, 256 }, { 256, 256 }, { 4096, 4096 }, { 5000000, 1048576 } };
    for (auto const& c : cases) {
        auto chunk = read_file_chunk(path, 7, c.max_bytes);
        ASSERT_TRUE(chunk.ok());
        EXPECT_EQ(chunk->start_byte, 7u);
        EXPECT_EQ(chunk->end_byte, 7 + c.length) << c.length;
        EXPECT_EQ(chunk->text.size(), c.length);
    }
}

TEST(ReadFileChunk, StartsAtOrPastTheEndGiveAnEmptyFinalChunk)
{
    TempFolder folder;
    // A start of 1000 is pulled back to the file's size, 5 for "hello" and 0 for the empty file.
    // It is a success with eof set, not an error, so a reader whose file shrank still comes to an
    // end.
    for (auto const& [name, content] : { std::pair { "short.md", std::string("hello") }, std::pair { "empty.md", std::string() } }) {
        std::string const path = folder.write(name, content);
        auto chunk = read_file_chunk(path, 1000, std::nullopt);
        ASSERT_TRUE(chunk.ok());
        EXPECT_EQ(chunk->start_byte, content.size());
        EXPECT_EQ(chunk->end_byte, content.size());
        EXPECT_EQ(chunk->text, "");
        EXPECT_TRUE(chunk->eof);
        MetadataTimes const times = metadata_times(path);
        EXPECT_EQ(chunk->updated_at, times.updated);
        EXPECT_EQ(chunk->created_at, times.created);
    }
}

TEST(ReadFileChunk, RefusalsComeInTheirOrder)
{
    TempFolder folder;
    std::string const hidden = folder.write(".notes/x.md", "x");
    // The ignore rules bind the chunk reader but not read_text_file, which opens the very same
    // hidden path.
    EXPECT_EQ(read_file_chunk(hidden, 0, std::nullopt).error().message, "该路径不允许读取");
    EXPECT_TRUE(read_text_file(hidden).ok());

    // The first path breaks several rules at once: it lies in a hidden folder, has an unsupported
    // type and was never created. Getting the ignore message proves that this check comes before
    // the other two.
    expect_refusals(
        {
            { folder.child(".notes/x.png"), "该路径不允许读取" },
            { folder.write("photo.png", "x"), "不支持读取该文件类型" },
            { folder.child("gone.md"), "No such file or directory (os error 2)" },
            { folder.make_folder("dir.md"), "只能读取文件内容" },
            { folder.write("bad.md", "abcde\x80xyz"), "invalid utf-8 sequence of 1 bytes from index 5" },
        },
        [](std::string const& path) { return read_file_chunk(path, std::nullopt, std::nullopt); });
    // The failing index counts from the chunk's own start.
    EXPECT_EQ(read_file_chunk(folder.child("bad.md"), 2, std::nullopt).error().message,
        "invalid utf-8 sequence of 1 bytes from index 3");
}

TEST(ReadFileChunk, ARunOfContinuationBytesWithNoCharacterToCutAtIsADecodingError)
{
    // Cut back to the last whole character, this chunk would be empty and the reader would ask
    // for the same place again and again.
    TempFolder folder;
    // The first 256 bytes are "a" and 255 continuation bytes, and the cut falls inside the run.
    // The error must name index 1, the first byte that belongs to no character.
    std::string const path = folder.write("binary.txt", "a" + std::string(300, '\x80') + "bbbb");
    auto chunk = read_file_chunk(path, 0, 256);
    ASSERT_FALSE(chunk.ok());
    EXPECT_EQ(chunk.error().message, "invalid utf-8 sequence of 1 bytes from index 1");
}

TEST(ReadFileChunk, BadCountsAreRejectedBeforeRunning)
{
    TempFolder folder;
    std::string const path = folder.write("a.md", "hi");
    // Goes through the executable because the JSON arguments are checked there, before the command
    // function runs. A null startByte counts as one left out and gives 0.
    auto defaults = quillora_call("read_file_chunk", R"({"path":")" + path + R"(","startByte":null})");
    ASSERT_EQ(defaults.exit_code, 0) << defaults.err;
    MetadataTimes const times = metadata_times(path);
    // Compares the whole output as text, so the order of the keys, the lack of spaces and the
    // closing line feed are all part of what is checked.
    EXPECT_EQ(defaults.out, R"({"path":")" + path + R"(","startByte":0,"endByte":2,"text":"hi","eof":true,"createdAt":")"
            + *times.created + R"(","updatedAt":")" + *times.updated + R"(","sizeBytes":2})" + "\n");
    // A negative number, a fraction and a number in quotes. Exit code 2 marks arguments that were
    // rejected, unlike the 1 of a command that ran and failed, and the message must name the field
    // at fault.
    for (auto bad : { "-1", "4096.5", "\"10\"" }) {
        auto rejected = quillora_call("read_file_chunk", R"({"path":")" + path + R"(","maxBytes":)" + bad + "}");
        EXPECT_EQ(rejected.exit_code, 2) << bad;
        EXPECT_NE(rejected.err.find("maxBytes"), std::string::npos) << rejected.err;
    }
}

TEST(WriteTextFile, ReplacesTheContentAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    std::string const path = folder.write("notes.md", "old");
    auto saved = write_text_file(path, "新的内容");
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    // Two different things: saved.ok() says the call succeeded, while this is the ok field inside
    // the answer.
    EXPECT_TRUE(saved->ok);
    EXPECT_TRUE(saved->saved_at.ends_with("+00:00"));
    EXPECT_EQ(saved->updated_at, metadata_times(path).updated);
    EXPECT_EQ(read_bytes(path), "新的内容");
    EXPECT_EQ(entries_of(folder.path()), std::vector<std::string> { "notes.md" });

    // The mode of a new file depends on the umask, so the test fixes it: 0666 under 022 leaves
    // 0644. The umask belongs to the whole process and is put back before any assertion can leave
    // the test.
    mode_t const mask = umask(022);
    auto created = write_text_file(folder.child("new.txt"), "");
    umask(mask);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(mode_of(folder.child("new.txt")), 0644u);
}

TEST(WriteTextFile, AVersionOtherThanTheOneTheTextIsBasedOnIsBackedUpFirst)
{
    TempFolder folder;
    std::string const path = folder.write("note.md", "read");
    // The file's update time serves as its version. It is handed back with the save to say which
    // content the new text was based on.
    std::string const read_at = *metadata_times(path).updated;

    // Unchanged since it was read: written, nothing backed up.
    auto plain = write_text_file(path, "mine 1", read_at);
    ASSERT_TRUE(plain.ok()) << plain.error().message;
    EXPECT_EQ(plain->backup_path, std::nullopt);
    EXPECT_FALSE(exists(folder.child(".quillora-backup")));

    // Another program wrote after that save: its version is kept before ours goes in.
    std::string const saved_at = *plain->updated_at;
    // File times move on in clock ticks of a few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    folder.write("note.md", "theirs");
    // saved_at names our own last save, but the file has since changed to "theirs", so the times
    // differ and a backup is due.
    auto over = write_text_file(path, "mine 2", saved_at);
    ASSERT_TRUE(over.ok()) << over.error().message;
    ASSERT_TRUE(over->backup_path.has_value());
    EXPECT_EQ(read_bytes(*over->backup_path), "theirs");
    EXPECT_EQ(read_bytes(path), "mine 2");

    // Gone meanwhile: the text is put back, there was nothing to keep.
    std::filesystem::remove(path);
    // The version given is right for the last save, yet there is no file to compare it with. That
    // is reported through recreated, not as a failure.
    auto back = write_text_file(path, "mine 3", *over->updated_at);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->backup_path, std::nullopt);
    EXPECT_TRUE(back->recreated);
    EXPECT_FALSE(over->recreated);
    EXPECT_EQ(read_bytes(path), "mine 3");

    // No version known (the watcher reported another program's write): whatever is there is kept.
    auto unknown = write_text_file(path, "mine 3", "");
    ASSERT_TRUE(unknown.ok()) << unknown.error().message;
    ASSERT_TRUE(unknown->backup_path.has_value());
    EXPECT_EQ(read_bytes(*unknown->backup_path), "mine 3");

    // The other version cannot be kept: nothing is written over it.
    std::filesystem::remove_all(folder.child(".quillora-backup"));
    // A plain file at this name keeps the backup folder from being made. The old folder has to go
    // first, or the name would still be taken by a directory. saved_at is out of date by now, so
    // the save needs a backup and must stop without one.
    folder.write(".quillora-backup", "a file where the folder goes");
    auto refused = write_text_file(path, "mine 4", saved_at);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(read_bytes(path), "mine 3");
}

// A save looks at the file it replaces last, once its own text is safely beside it, and answers
// its own file's times, not those of whatever is at the path afterwards.
TEST(AtomicReplaceFile, TheStepBeforeTheReplaceSeesTheNewTextWrittenAndCanStopIt)
{
    TempFolder folder;
    std::string const path = folder.write("note.md", "old");
    std::vector<std::string> seen;
    // The callback runs between writing the temp file and putting it in place. It finds two
    // entries, and note.md sorts before the longer name that begins with it, so "old" is recorded
    // first and "new" second.
    auto replaced = atomic_replace_file(path, "new", [&]() -> Result<void> {
        for (auto const& name : entries_of(folder.path()))
            seen.push_back(name == "note.md" ? read_bytes(path) : read_bytes(folder.child(name)));
        return {};
    });
    ASSERT_TRUE(replaced.ok()) << replaced.error().message;
    EXPECT_EQ(seen, (std::vector<std::string> { "old", "new" }));
    EXPECT_EQ(metadata_times(*replaced).updated, metadata_times(path).updated);
    EXPECT_EQ(read_bytes(path), "new");

    // An error from the callback must come out unchanged, leave the target as it was and take the
    // temp file away.
    auto stopped = atomic_replace_file(path, "newer", []() -> Result<void> { return make_error("stopped"); });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().message, "stopped");
    EXPECT_EQ(read_bytes(path), "new");
    EXPECT_EQ(entries_of(folder.path()), std::vector<std::string> { "note.md" });
}

TEST(WriteTextFile, EachSaveWritesFirstToAFreshHiddenNameBesideTheTarget)
{
    struct Case {
        std::string target;
        char const* pattern;
    };
    // The usual temp name is the target's own name plus 16 hex digits and a suffix. A name that is
    // not valid UTF-8 gets a fixed stem instead, and so does one of 255 bytes (252 and ".md"),
    // already the longest that common Linux file systems allow.
    Case const cases[] = {
        { "/w/notes.md", R"(/w/notes\.md\.[0-9a-f]{16}\.quillora\.tmp)" },
        { "/w/bad\xFF.md", R"(/w/quillora-write\.[0-9a-f]{16}\.quillora\.tmp)" },
        // The longest name a folder holds leaves no room for the suffix.
        { "/w/" + std::string(252, 'n') + ".md", R"(/w/quillora-write\.[0-9a-f]{16}\.quillora\.tmp)" },
    };
    for (auto const& c : cases) {
        auto first = temp_path_for(c.target);
        auto second = temp_path_for(c.target);
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_TRUE(std::regex_match(*first, std::regex(c.pattern))) << *first;
        EXPECT_NE(*first, *second);
        // The temp name must fall under the ignore rules, or a half-done save could be taken for
        // one of the user's notes.
        EXPECT_TRUE(should_ignore(*first)) << *first;
    }

    // Whatever sits at the name a save once used is neither opened nor replaced.
    TempFolder folder;
    std::string const target = folder.write("notes.md", "old");
    folder.write("notes.md.quillora.tmp", "someone else's");
    ASSERT_TRUE(write_text_file(target, "new").ok());
    EXPECT_EQ(read_bytes(target), "new");
    EXPECT_EQ(read_bytes(folder.child("notes.md.quillora.tmp")), "someone else's");
    EXPECT_EQ(entries_of(folder.path()), (std::vector<std::string> { "notes.md", "notes.md.quillora.tmp" }));
}

TEST(WriteTextFile, KeepsTheModeAndOwnerOfTheFileItReplaces)
{
    TempFolder folder;
    std::string const path = folder.write("private.md", "secret");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // Only a privileged process may give a file to another user, so the owner is checked when
    // running as root and the mode in every case. Both need checking because a save puts a new
    // file in place, which would otherwise carry the defaults and open a private note to others.
    bool const can_give_away = geteuid() == 0;
    if (can_give_away)
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(write_text_file(path, "still secret").ok());
    EXPECT_EQ(mode_of(path), 0600u);
    if (can_give_away) {
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
    }
}

TEST(WriteTextFile, SavesThroughALinkAndKeepsTheLink)
{
    TempFolder folder;
    std::string const target = folder.write("store/real.md", "old");
    std::string const link = folder.child("link.md");
    // The link's text is relative, so it is resolved from the folder the link is in, not from the
    // working directory of the test.
    ASSERT_EQ(symlink("store/real.md", link.c_str()), 0);

    ASSERT_TRUE(write_text_file(link, "through the link").ok());
    struct stat info {};
    // lstat looks at the link itself. Had the save replaced the path it was given, a regular file
    // would stand here and the store would still hold "old".
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_bytes(target), "through the link");
    EXPECT_EQ(entries_of(folder.child("store")), std::vector<std::string> { "real.md" });
}

TEST(WriteTextFile, FailuresLeaveNothingBehind)
{
    TempFolder folder;
    auto unsupported = write_text_file(folder.child("a.png"), "x");
    EXPECT_EQ(unsupported.error().message, "不支持写入该文件类型");
    // A missing parent folder is an error; saving does not create it, as the empty listing below
    // confirms.
    auto no_folder = write_text_file(folder.child("missing/a.md"), "x");
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error().message, "No such file or directory (os error 2)");
    EXPECT_TRUE(entries_of(folder.path()).empty());
}

TEST(BackupTextFile, CopiesIntoTheBackupFolderUnderTheLocalTime)
{
    TempFolder folder;
    // In a POSIX TZ value the sign is reversed: -14 means 14 hours ahead of UTC. A name stamped in
    // UTC would fall far outside the range checked below. tzset is called because localtime_r need
    // not read the variable again by itself.
    ScopedEnv zone("TZ", "XEST-14");
    tzset();
    std::string const path = folder.write("a.MD", "原文");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // The names of this second and the next few are taken, so whichever second the backup
    // lands in, it must move on to "-1".
    time_t const now = time(nullptr);
    folder.make_folder(".quillora-backup");
    for (time_t second = now; second < now + 5; ++second)
        folder.write(".quillora-backup/a." + local_stamp(second) + ".MD", "older");

    auto backup = backup_text_file(path);
    ASSERT_TRUE(backup.ok()) << backup.error().message;
    std::string const name = std::filesystem::path(*backup).filename().string();
    // Only the length of the sample name counts, not its date. It rules out a longer counter and
    // makes the substr below safe: the stamp starts after "a." and is 15 characters long.
    ASSERT_EQ(name.size(), std::string("a.20250101-120000-1.MD").size()) << name;
    EXPECT_TRUE(name.ends_with("-1.MD")) << name;
    std::string const stamp = name.substr(2, 15);
    // The exact second is not known beforehand, so the stamp is held between the time noted before
    // the backup and the time now.
    EXPECT_GE(stamp, local_stamp(now));
    EXPECT_LE(stamp, local_stamp(time(nullptr)));
    EXPECT_EQ(std::filesystem::path(*backup).parent_path(), folder.child(".quillora-backup"));
    EXPECT_EQ(read_bytes(*backup), "原文");
    EXPECT_EQ(mode_of(*backup), 0640u);
}

TEST(BackupTextFile, RefusalsComeInTheirOrder)
{
    TempFolder folder;
    // Hidden names are refused here although read_text_file accepts them. README fails for having
    // no supported extension.
    expect_refusals(
        {
            { folder.child("gone.md"), "要备份的文件不存在" },
            { folder.make_folder("dir.md"), "要备份的文件不存在" },
            { folder.write(".hidden.md", "x"), "该文件不允许备份" },
            { folder.write("README", "x"), "该文件不允许备份" },
            { folder.write("photo.png", "x"), "该文件不允许备份" },
        },
        backup_text_file);
    // A refusal must come before the backup folder is made, or a failed call would leave an empty
    // folder behind.
    EXPECT_FALSE(exists(folder.child(".quillora-backup")));
}

TEST(BackupTextFile, GivesUpWhenEveryNameOfTheSecondIsTaken)
{
    TempFolder folder;
    ScopedEnv zone("TZ", "XWST+12");
    tzset();
    std::string const path = folder.write("n.md", "x");
    time_t const now = time(nullptr);
    folder.make_folder(".quillora-backup");
    // Takes the plain name and the counters 1 to 999 for four seconds in a row, 4000 files in all,
    // so that the backup finds no free name in whichever of those seconds it starts. The error
    // shows that the search ends after 999 and does not overwrite an older backup.
    for (time_t second = now; second < now + 4; ++second) {
        std::string const stamp = local_stamp(second);
        folder.write(".quillora-backup/n." + stamp + ".md", "");
        for (int counter = 1; counter <= 999; ++counter)
            folder.write(".quillora-backup/n." + stamp + "-" + std::to_string(counter) + ".md", "");
    }
    auto backup = backup_text_file(path);
    ASSERT_FALSE(backup.ok());
    EXPECT_EQ(backup.error().message, "无法生成唯一备份文件名");
}
