#include "commands/search.h"

#include "commands/caseless_literal.h"
#include "utils/byte_blocks.h"
#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/parallel.h"
#include "utils/path_utils.h"
#include "utils/text.h"
#include "utils/time.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace quillora {

namespace {

// Larger files are skipped, which also bounds the one lowered copy kept in memory.
constexpr std::size_t max_searched_bytes = 5 * 1024 * 1024;
constexpr std::size_t whole_line_snippet_characters = 120;
constexpr std::size_t snippet_characters_before = 42;
constexpr std::size_t snippet_characters_after = 72;

constexpr char const superseded_message[] = "superseded by a newer search";

struct Query {
    std::string_view typed; // trimmed, letter case as typed
    std::string needle;     // trimmed and lower-cased
    std::vector<std::string> tokens;
    // Stand-ins that find the needle and every token in the content as it is, when they can.
    std::optional<CaselessLiteral> needle_literal;
    std::vector<CaselessLiteral> token_literals;
};

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool is_ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lines are long next to the bytes that a scan for one byte skips at once.
std::size_t line_feed_count(std::string_view text)
{
    std::size_t count = 0;
    char const* at = text.data();
    char const* const end = text.data() + text.size();
    while ((at = static_cast<char const*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
        ++count;
        ++at;
    }
    return count;
}

// Counts the bytes that begin a character, a block at a time: lines of pasted text run long.
QUILLORA_WIDE_VECTOR_CLONES std::size_t character_count(std::string_view text)
{
    using namespace byte_blocks;
    std::size_t count = 0, index = 0;
    for (; index + block_size <= text.size(); index += block_size) {
        // As signed bytes, continuation bytes are -128 to -65.
        count += static_cast<std::size_t>(__builtin_popcount(byte_bits(load_block(text.data() + index) >= -64)));
    }
    return count + static_cast<std::size_t>(std::count_if(text.begin() + static_cast<std::ptrdiff_t>(index), text.end(), [](char c) { return !is_continuation_byte(c); }));
}

// Where the line holding `offset` begins: just after the last line feed before it.
std::size_t line_start_before(std::string_view text, std::size_t offset)
{
    auto const* feed = static_cast<char const*>(memrchr(text.data(), '\n', offset));
    return feed ? static_cast<std::size_t>(feed - text.data()) + 1 : 0;
}

// Several words are the tokens; a single word is split into its characters unless it is
// plain ASCII, so "alpha" never matches on "alp" while a Chinese phrase matches its characters.
std::vector<std::string> query_tokens(std::string const& needle)
{
    auto words = split_unicode_whitespace(needle);
    if (words.size() >= 2)
        return { words.begin(), words.end() };
    if (is_ascii(needle))
        return { needle };
    std::vector<std::string> characters;
    for (std::size_t index = 0; index < needle.size();) {
        std::size_t const start = index;
        next_code_point(needle, index);
        characters.emplace_back(needle.substr(start, index - start));
    }
    return characters;
}

std::optional<Query> parse_query(std::string_view query)
{
    std::string_view typed = trim_unicode_whitespace(query);
    if (typed.empty())
        return std::nullopt;
    std::string needle = to_lower_unicode(typed);
    std::vector<std::string> tokens = query_tokens(needle);
    auto needle_literal = CaselessLiteral::create(needle);
    std::vector<CaselessLiteral> token_literals;
    // Every token's characters are among the needle's, so it has a stand-in when the needle has.
    for (std::string const& token : tokens) {
        if (needle_literal)
            token_literals.push_back(*CaselessLiteral::create(token));
    }
    return Query { typed, std::move(needle), std::move(tokens), std::move(needle_literal), std::move(token_literals) };
}

// Tests a block of places at once for the needle's first and last byte, and compares the
// whole needle only where both are there: common first letters cost little that way.
QUILLORA_WIDE_VECTOR_CLONES std::optional<std::size_t> find_bytes(std::string_view text, std::string_view needle, std::size_t from = 0)
{
    using namespace byte_blocks;
    if (needle.empty())
        return from <= text.size() ? std::optional<std::size_t>(from) : std::nullopt;
    std::size_t const last = needle.size() - 1;
    Block const first_byte = splat(needle.front());
    Block const last_byte = splat(needle.back());
    std::size_t index = from;
    for (; index + last + block_size <= text.size(); index += block_size) {
        auto const both = (load_block(text.data() + index) == first_byte) & (load_block(text.data() + index + last) == last_byte);
        for (std::uint32_t hits = byte_bits(both); hits; hits &= hits - 1) {
            std::size_t const place = index + static_cast<std::size_t>(__builtin_ctz(hits));
            if (text.compare(place, needle.size(), needle) == 0)
                return place;
        }
    }
    std::size_t const found = text.find(needle, index);
    if (found == std::string_view::npos)
        return std::nullopt;
    return found;
}

std::size_t count_occurrences(std::string_view text, std::string_view pattern)
{
    std::size_t count = 0;
    for (auto found = find_bytes(text, pattern); found; found = find_bytes(text, pattern, *found + pattern.size()))
        ++count;
    return count;
}

std::size_t lowered_size(std::string_view character)
{
    if (static_cast<unsigned char>(character.front()) < 0x80)
        return 1;
    return to_lower_unicode(character).size();
}

// The first character boundary of `haystack` whose lowered prefix is at least
// `lowered_offset` bytes long.
std::size_t unlowered_offset(std::string_view haystack, std::size_t lowered_offset)
{
    std::size_t index = 0, lowered = 0;
    while (lowered < lowered_offset && index < haystack.size()) {
        std::size_t const start = index;
        next_code_point(haystack, index);
        lowered += lowered_size(haystack.substr(start, index - start));
    }
    return index;
}

// The lower-cased half of find_case_insensitive_byte, with the haystack's lowered form at hand.
std::optional<std::size_t> find_lowered(std::string_view haystack, std::string_view lowered_haystack, std::string_view needle)
{
    auto lowered = find_bytes(lowered_haystack, to_lower_unicode(needle));
    if (!lowered)
        return std::nullopt;
    return unlowered_offset(haystack, *lowered);
}

std::size_t first_match_byte(std::string_view haystack, std::string_view lowered_haystack, std::string_view needle)
{
    if (auto exact = find_bytes(haystack, needle))
        return *exact;
    // The caller has seen the lowered needle in the lowered haystack.
    return find_lowered(haystack, lowered_haystack, needle).value_or(0);
}

struct TextMatch {
    char const* match_type;
    std::size_t count;
    std::size_t first_byte;
};

std::optional<TextMatch> match_content(std::string_view content, std::string_view lowered, Query const& query)
{
    if (std::size_t count = count_occurrences(lowered, query.needle)) {
        return TextMatch { "exact", count, first_match_byte(content, lowered, query.typed) };
    }
    if (query.tokens.size() < 2)
        return std::nullopt;
    std::size_t fewest = SIZE_MAX, first = SIZE_MAX;
    for (auto const& token : query.tokens) {
        std::size_t count = count_occurrences(lowered, token);
        if (count == 0)
            return std::nullopt;
        fewest = std::min(fewest, count);
        first = std::min(first, first_match_byte(content, lowered, token));
    }
    return TextMatch { "all_tokens", fewest, first };
}

// The same match as match_content, found in the content as it is. Absent when there is no
// match, or when only lowering the content can tell (the answer is then `must_lower`).
std::optional<TextMatch> match_unlowered(std::string_view content, Query const& query, bool& must_lower)
{
    auto const first_of = [&](std::string_view typed, std::size_t caseless_first) {
        return find_bytes(content, typed).value_or(caseless_first);
    };
    auto const lowering_may_add = [&] {
        return query.needle_literal->lowering_may_add(content)
            || std::any_of(query.token_literals.begin(), query.token_literals.end(),
                [&](CaselessLiteral const& token) { return token.lowering_may_add(content); });
    };
    // Each token is part of the needle, so where one is missing neither can match; looking for
    // each first spares the whole passes that counting takes.
    bool const every_token_there = query.tokens.size() < 2
        || std::all_of(query.token_literals.begin(), query.token_literals.end(),
            [&](CaselessLiteral const& token) { return token.find(content).has_value(); });
    std::optional<TextMatch> match;
    if (!every_token_there) {
    } else if (auto exact = query.needle_literal->count(content); exact.count) {
        match = TextMatch { "exact", exact.count, first_of(query.typed, exact.first) };
    } else if (query.tokens.size() >= 2) {
        std::size_t fewest = SIZE_MAX, first = SIZE_MAX;
        for (std::size_t i = 0; i < query.tokens.size() && fewest; ++i) {
            auto const found = query.token_literals[i].count(content);
            fewest = std::min(fewest, found.count);
            if (found.count)
                first = std::min(first, first_of(query.tokens[i], found.first));
        }
        if (fewest)
            match = TextMatch { "all_tokens", fewest, first };
    }
    // Undecodable content is never a result; a match is checked for that here, no match needs no check.
    if (match && !is_valid_utf8(content))
        return std::nullopt;
    must_lower = lowering_may_add();
    return must_lower ? std::nullopt : match;
}

std::string snippet_at(std::string_view content, std::size_t match, std::size_t query_bytes)
{
    std::size_t const line_start = line_start_before(content, match);
    std::size_t const line_end = std::min(content.find('\n', match), content.size());
    std::string_view const line = trim_unicode_whitespace(content.substr(line_start, line_end - line_start));
    if (line.size() <= whole_line_snippet_characters || character_count(line) <= whole_line_snippet_characters)
        return std::string(line);

    std::size_t start = match;
    for (std::size_t taken = 0; taken < snippet_characters_before && start > line_start; ++taken) {
        do
            --start;
        while (start > line_start && is_continuation_byte(content[start]));
    }
    // The match can run past its line or stop inside a character; end on a boundary within the line.
    std::size_t end = std::min(match + query_bytes, line_end);
    while (end < line_end && is_continuation_byte(content[end]))
        ++end;
    for (std::size_t taken = 0; taken < snippet_characters_after && end < line_end; ++taken)
        next_code_point(content, end);
    return std::string(trim_unicode_whitespace(content.substr(start, end - start)));
}

// Reads one search candidate into a buffer kept across files.
class CandidateReader {
public:
    struct Candidate {
        std::string_view content;
        struct statx_timestamp modified;
    };

    std::optional<Candidate> read(std::string const& path)
    {
        if (has_ignored_component(path) || !is_supported_text_file(path))
            return std::nullopt;
        auto file = open_regular_file(path, {});
        if (!file || file->size() > max_searched_bytes)
            return std::nullopt;
        auto length = read_regular_file(*file, max_searched_bytes, m_buffer);
        if (!length)
            return std::nullopt;
        return Candidate { std::string_view(m_buffer.data(), *length), file->info.stx_mtime };
    }

private:
    std::string m_buffer;
};

WorkspaceSearchResult make_result(std::string const& path, std::string_view content, TextMatch const& match,
    std::size_t query_bytes, struct statx_timestamp const& modified)
{
    std::string_view const before = content.substr(0, match.first_byte);
    std::size_t const line_start = line_start_before(content, match.first_byte);
    WorkspaceSearchResult result;
    result.path = path;
    result.name = file_name(path);
    result.parent_path = path_to_string(parent_path(path).value_or(""));
    result.extension = extension(path).value_or("");
    result.match_type = match.match_type;
    result.match_count = match.count;
    result.first_match_line = 1 + line_feed_count(before);
    result.first_match_column = 1 + character_count(before.substr(line_start));
    result.first_match_byte = match.first_byte;
    result.snippet = snippet_at(content, match.first_byte, query_bytes);
    result.updated_at = format_rfc3339_utc(modified.tv_sec, modified.tv_nsec);
    return result;
}

}

std::optional<std::size_t> find_case_insensitive_byte(std::string_view haystack, std::string_view needle)
{
    if (auto exact = find_bytes(haystack, needle))
        return exact;
    return find_lowered(haystack, to_lower_unicode(haystack), needle);
}

std::vector<WorkspaceSearchResult> search_workspace(
    std::vector<std::string> const& file_paths, std::string_view query_text, SearchOptions const& options)
{
    std::vector<WorkspaceSearchResult> results;
    auto query = parse_query(query_text);
    if (!query)
        return results;
    bool const unlowered = query->needle_literal && !options.always_lower;
    std::size_t const workers = options.threads ? options.threads : usable_cores();

    struct Worker {
        CandidateReader reader;
        std::string lowered_buffer;
    };
    std::vector<Worker> state(workers);
    std::vector<std::optional<WorkspaceSearchResult>> found(file_paths.size());
    for_each_index_in_parallel(file_paths.size(), workers, options.stop, [&](std::size_t worker, std::size_t index) {
        auto& [reader, lowered_buffer] = state[worker];
        std::string const& path = file_paths[index];
        auto candidate = reader.read(path);
        if (!candidate)
            return;
        bool must_lower = !unlowered;
        std::optional<TextMatch> match;
        if (unlowered)
            match = match_unlowered(candidate->content, *query, must_lower);
        if (must_lower) {
            // Lowering also checks that the file is UTF-8.
            auto const lowered = lower_valid_utf8_into(candidate->content, lowered_buffer);
            if (!lowered)
                return;
            match = match_content(candidate->content, *lowered, *query);
        }
        if (match)
            found[index] = make_result(path, candidate->content, *match, query->typed.size(), candidate->modified);
    });
    results.reserve(static_cast<std::size_t>(std::count_if(found.begin(), found.end(), [](auto const& result) { return result.has_value(); })));
    for (auto& result : found) {
        if (result)
            results.push_back(std::move(*result));
    }
    return results;
}

void register_search_commands(CommandTable& table)
{
    // The one command that reads many files: it runs off the main thread, and a newer search
    // stops it, the answer of the older being of no more use.
    table.add_background("search_workspace", { "filePaths", "query" }, [](CommandArgs& args, std::stop_token stop) {
        auto file_paths = args.text_list("filePaths");
        std::string query = args.text("query");
        if (auto rejected = args.rejection())
            return *rejected;
        auto results = search_workspace(file_paths, query, SearchOptions { .stop = stop });
        if (stop.stop_requested())
            return Reply { ReplyKind::Failed, superseded_message };
        return Reply { ReplyKind::Ok, to_compact_json(results) };
    });
}

}
