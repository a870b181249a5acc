/*
 * Reads, saves and backs up the workspace's text files and offers these operations as commands.
 * Text is handed out only once it has passed a UTF-8 check, either as a whole file or as a window
 * whose edges sit on character boundaries, so a reader can page through by asking next for the
 * previous `end_byte`. A save goes through an atomic replace and, when the caller says which
 * version it started from, calls the backup just before the old content goes. No state is kept
 * between calls; failures travel back as `Result` errors.
 */
#include "commands/text_files.h"

#include "utils/atomic_file.h"
#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"
#include "utils/text.h"
#include "utils/time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace quillora {

namespace {

constexpr std::uint64_t default_chunk_bytes = 65536;
// Far more than the four bytes of the longest UTF-8 character, so a window into valid text has
// room for a whole one and paging moves forward.
constexpr std::uint64_t min_chunk_bytes = 256;
constexpr std::uint64_t max_chunk_bytes = 1048576;
// Room to finish the character that straddles either edge of the window.
constexpr std::uint64_t lead_in_bytes = 3;
constexpr std::uint64_t read_slack_bytes = 8;
constexpr int max_backup_counter = 999;

// True for the second and later bytes of a UTF-8 character: in "é" (C3 A9), A9 masks to 80 and
// matches, while C3 masks to C0 and does not.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// One read call at `offset`; a short answer is what the window holds.
Result<std::string> read_window(RegularFile const& file, std::uint64_t offset, std::uint64_t length)
{
    std::string window(length, '\0');
    ssize_t got;
    do
        got = pread(file.descriptor.get(), window.data(), window.size(), static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return last_os_error();
    // Cuts off the zero fill that the read did not reach; left in, it would count as file content.
    window.resize(static_cast<std::size_t>(got));
    return window;
}

// Counter 0 inserts "." and the stamp; counter 2 inserts the same followed by "-2".
std::string backup_name(NameParts const& parts, std::string const& stamp, int counter)
{
    return insert_before_extension(parts, "." + stamp + (counter > 0 ? "-" + std::to_string(counter) : ""));
}

}

Result<std::string> read_text_file(std::string const& path)
{
    if (!is_supported_text_file(path))
        return make_error("不支持读取该文件类型");
    std::string content = TRY(read_file_bytes(path, only_file_content_message));
    if (!is_valid_utf8(content))
        return make_error("stream did not contain valid UTF-8");
    return content;
}

Result<FileChunkResult> read_file_chunk(std::string const& path, std::optional<std::uint64_t> start_byte,
    std::optional<std::uint64_t> max_bytes)
{
    if (has_ignored_component(path))
        return make_error("该路径不允许读取");
    if (!is_supported_text_file(path))
        return make_error("不支持读取该文件类型");
    RegularFile const file = TRY(open_regular_file(path, only_file_content_message));
    std::uint64_t const size = file.size();

    // A request for 0 bytes becomes 256 and one for 5000000 becomes 1048576.
    std::uint64_t const limit = max_bytes ? std::clamp(*max_bytes, min_chunk_bytes, max_chunk_bytes) : default_chunk_bytes;
    // A start past the end becomes the end, which gives an empty chunk with `eof` set and keeps
    // `size - origin` from wrapping below zero.
    std::uint64_t const start = std::min(start_byte.value_or(0), size);
    std::uint64_t const origin = start < lead_in_bytes ? 0 : start - lead_in_bytes;
    std::string const window = TRY(read_window(file, origin, std::min(limit + read_slack_bytes, size - origin)));
    std::uint64_t const got = window.size();

    // From here to the cut, positions count from `origin`, not from the file's start. With start
    // 10, limit 256 and size 1000, `origin` is 7, 264 bytes are read, `chunk_start` is 3 and
    // `uncapped_end` is 259.
    std::uint64_t chunk_start = std::min(start - origin, got);
    while (chunk_start < got && is_continuation_byte(window[chunk_start]))
        ++chunk_start;
    std::uint64_t const uncapped_end = start - origin + limit;
    std::uint64_t chunk_end = std::min(uncapped_end, got);
    // Bytes beyond the limit show whether the cut splits a character. If one occupies window bytes
    // 258 to 260, the cut at 259 moves back to 258 and the next chunk begins with that character.
    if (uncapped_end < got) {
        while (chunk_end > 0 && is_continuation_byte(window[chunk_end]))
            --chunk_end;
    }
    // Stepping back can pass a start that was moved forward; without this the unsigned length
    // below would wrap.
    chunk_end = std::max(chunk_end, chunk_start);
    // Only bytes that are not UTF-8 leave no character to cut at before the window's end (a
    // run of continuation bytes longer than any character). Answered as an empty chunk, that
    // would have the reader ask for the same place for ever.
    if (chunk_end == chunk_start && chunk_start < got) {
        // Checked from the requested place, not from `chunk_start`, because the continuation bytes
        // skipped there are part of what is wrong.
        std::uint64_t const asked = std::min(start - origin, got);
        if (auto error = first_utf8_error(std::string_view(window).substr(asked, std::min(uncapped_end, got) - asked)))
            return make_error(error->describe());
    }

    std::string_view const bytes = std::string_view(window).substr(chunk_start, chunk_end - chunk_start);
    // Also refuses a character cut short by the end of the file, where the end was not moved back.
    if (auto error = first_utf8_error(bytes))
        return make_error(error->describe());

    MetadataTimes times = metadata_times(file.info);
    FileChunkResult chunk;
    chunk.path = path;
    chunk.start_byte = origin + chunk_start;
    chunk.end_byte = origin + chunk_end;
    chunk.text = std::string(bytes);
    chunk.eof = chunk.end_byte >= size;
    chunk.created_at = std::move(times.created);
    chunk.updated_at = std::move(times.updated);
    chunk.size_bytes = size;
    return chunk;
}

Result<SaveResult> write_text_file(std::string const& path, std::string const& content,
    std::optional<std::string> const& based_on)
{
    if (!is_supported_text_file(path))
        return make_error("不支持写入该文件类型");
    // Filled in partly by the callback below, which holds it by reference while the replace runs.
    SaveResult saved;
    // Looked at once the new text is on disk, just before it replaces the file: another program's
    // write during the save's own write and fsync is kept too.
    auto keep_other_version = [&]() -> Result<void> {
        // Gone meanwhile: nothing to keep, the write puts the text back.
        std::optional<std::string> const now = metadata_times(path).updated;
        saved.recreated = !now;
        // Times are compared as exact text, so `based_on` must be passed back just as it was
        // received. Dereferencing it is valid because the callback is handed over only when it is
        // present.
        if (now && *now != *based_on)
            saved.backup_path = TRY(backup_text_file(path));
        return {};
    };
    struct statx const written = TRY(atomic_replace_file(path, content, based_on ? BeforeReplace(keep_other_version) : BeforeReplace()));
    saved.ok = true;
    saved.saved_at = now_rfc3339();
    // Taken from the written file's own metadata rather than a new look at the path, so a later
    // write by another program is not mistaken for this save.
    saved.updated_at = metadata_times(written).updated;
    return saved;
}

Result<std::string> backup_text_file(std::string const& path)
{
    constexpr char const* missing = "要备份的文件不存在";
    // Tested on the name first only so that the refusals come in their order.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return make_error(missing);
    if (should_ignore(path) || !is_supported_text_file(path))
        return make_error("该文件不允许备份");
    auto parent = parent_path(path);
    if (!parent)
        return make_error("无法获取文件父路径");
    // Opened once before the loop, so each attempt copies from the same file even if the path is
    // replaced meanwhile.
    RegularFile const source = TRY(open_regular_file(path, missing));
    std::string const folder = join_path(*parent, ".quillora-backup");
    TRY_VOID(create_own_folder(folder, ".quillora-backup 必须是文件所在文件夹内的文件夹"));

    std::string const stamp = local_backup_stamp();
    std::string const name = file_name(path);
    NameParts const parts = split_extension(name);
    // Only a taken name leads to the next counter, up to 1000 names for one stamp; an error from
    // the copy ends the loop at once.
    for (int counter = 0; counter <= max_backup_counter; ++counter) {
        std::string candidate = join_path(folder, backup_name(parts, stamp, counter));
        // O_EXCL: a name taken since any test is never written over.
        if (TRY(copy_to_new_file(source, candidate)) == CreateOutcome::Created)
            return path_to_string(candidate);
    }
    return make_error("无法生成唯一备份文件名");
}

void register_text_file_commands(CommandTable& table)
{
    add_text_command(table, "read_text_file", read_text_file, "path");
    table.add("read_file_chunk", { "path", "startByte", "maxBytes" }, [](CommandArgs& args, AppContext&) {
        std::string path = args.text("path");
        auto start_byte = args.optional_count("startByte");
        auto max_bytes = args.optional_count("maxBytes");
        // Asked after the arguments have been read and before their values are used.
        if (auto rejected = args.rejection())
            return *rejected;
        return reply_with(read_file_chunk(path, start_byte, max_bytes));
    });
    table.add("write_text_file", { "path", "content", "basedOn" }, [](CommandArgs& args, AppContext&) {
        std::string path = args.text("path");
        std::string content = args.text("content");
        // Absent and empty differ: absent saves with no version check, while empty still runs it.
        auto based_on = args.optional_text("basedOn");
        if (auto rejected = args.rejection())
            return *rejected;
        return reply_with(write_text_file(path, content, based_on));
    });
    add_text_command(table, "backup_text_file", backup_text_file, "path");
}

}
