// `read_file_chunk` on random bytes with random starts and limits: a chunk is valid UTF-8,
// starts and ends on character boundaries, holds exactly the file's bytes between its
// offsets, and chunks read one after another rebuild a UTF-8 file exactly.
#include "commands/text_files.h"
#include "fuzz_check.h"
#include "utils/text.h"

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace quillora;

namespace {

constexpr std::uint64_t largest_limit = 1048576;
constexpr std::uint64_t smallest_limit = 256;

// One file in a memory-backed folder, rewritten for every input.
std::string const& chunk_file()
{
    static std::string const path = [] {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/quillora-fuzz-XXXXXX"
                                                            : std::filesystem::temp_directory_path().string() + "/quillora-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        static std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return folder + "/chunk.md";
    }();
    return path;
}

void write_file(std::string const& bytes)
{
    int fd = open(chunk_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
}

bool on_boundary(std::string const& bytes, std::uint64_t offset)
{
    return offset >= bytes.size() || (static_cast<unsigned char>(bytes[offset]) & 0xC0) != 0x80;
}

// What every answer promises, whatever the file holds.
void check_chunk(std::string const& bytes, FileChunkResult const& chunk, std::uint64_t asked_start, std::optional<std::uint64_t> max_bytes)
{
    std::uint64_t const size = bytes.size();
    std::uint64_t const limit = max_bytes ? std::clamp(*max_bytes, smallest_limit, largest_limit) : 65536;
    std::uint64_t const start = std::min(asked_start, size);
    FUZZ_CHECK(chunk.size_bytes == size);
    FUZZ_CHECK(chunk.start_byte <= chunk.end_byte && chunk.end_byte <= size);
    FUZZ_CHECK(chunk.end_byte - chunk.start_byte <= limit);
    FUZZ_CHECK(chunk.eof == (chunk.end_byte >= size));
    FUZZ_CHECK(chunk.text == bytes.substr(chunk.start_byte, chunk.end_byte - chunk.start_byte));
    FUZZ_CHECK(is_valid_utf8(chunk.text));
    if (!is_valid_utf8(bytes))
        return;
    // In UTF-8 text the start moves forward past the rest of one character at most, and the
    // end back to the last whole character.
    FUZZ_CHECK(chunk.start_byte >= start && chunk.start_byte <= start + 3);
    FUZZ_CHECK(on_boundary(bytes, chunk.start_byte) && on_boundary(bytes, chunk.end_byte));
    FUZZ_CHECK(chunk.end_byte == size || chunk.end_byte + 3 >= start + limit);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::uint64_t const asked_start = input.ConsumeIntegralInRange<std::uint64_t>(0, 5000);
    std::optional<std::uint64_t> max_bytes;
    if (input.ConsumeBool())
        max_bytes = input.ConsumeBool() ? input.ConsumeIntegral<std::uint64_t>() : input.ConsumeIntegralInRange<std::uint64_t>(0, 700);
    std::string const bytes = input.ConsumeRemainingBytesAsString();
    write_file(bytes);

    auto one = read_file_chunk(chunk_file(), asked_start, max_bytes);
    if (one)
        check_chunk(bytes, *one, asked_start, max_bytes);
    else
        FUZZ_CHECK(!is_valid_utf8(bytes));

    // The large-file reader's walk: each request starts where the last chunk ended.
    std::string rebuilt;
    std::uint64_t next = 0;
    while (true) {
        auto chunk = read_file_chunk(chunk_file(), next, max_bytes);
        if (!chunk) {
            FUZZ_CHECK(!is_valid_utf8(bytes));
            return 0;
        }
        check_chunk(bytes, *chunk, next, max_bytes);
        rebuilt += chunk->text;
        if (chunk->eof)
            break;
        // A reader that stops moving would never reach the end, whatever the file holds.
        FUZZ_CHECK(chunk->end_byte > next);
        next = chunk->end_byte;
    }
    if (is_valid_utf8(bytes))
        FUZZ_CHECK(rebuilt == bytes);
    return 0;
}
