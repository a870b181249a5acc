/*
 * Builds a title and a short summary from the first bytes of a file. read_file_preview decides by
 * path alone whether the file is an image, unsupported or text, and opens it only for text. The
 * bounded head then goes to read_head_text, which walks its lines, skips code fences and passes
 * each remaining line through strip_markdown_line. A head without a usable heading or text falls
 * back to the file name and a fixed summary.
 */
#include "commands/previews.h"

#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/path_utils.h"
#include "utils/text.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace quillora {

namespace {

constexpr std::size_t default_max_bytes = 4096;
constexpr std::size_t least_max_bytes = 256;
// A head, not a file: a larger ask reads no further than the largest chunk would.
constexpr std::size_t most_max_bytes = 1048576;
constexpr std::size_t default_max_lines = 2;
constexpr std::string_view summary_separator = " \u00B7 ";
constexpr char const no_preview[] = "暂无预览";
constexpr char const image_summary[] = "图片文件";
constexpr char const unsupported_type_message[] = "不支持读取该文件类型";

// One pass from left to right: inserted text is not searched again. `from` must not be empty, or
// the search would never advance.
void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
        replaced.append(text, start, found - start);
        replaced.append(to);
    }
    replaced.append(text, start);
    text = std::move(replaced);
}

// What a tag turns into: its name decides, so "<IMG src=x/>" and "</br>" are recognised.
std::string_view tag_replacement(std::string_view inside)
{
    std::string_view body = trim_unicode_whitespace(inside);
    while (body.starts_with('/'))
        body.remove_prefix(1);
    auto words = split_unicode_whitespace(body);
    std::string_view word = words.empty() ? std::string_view() : words.front();
    // "<br/>" arrives as the single word "br/", so the slash has to go before the name is
    // compared.
    while (word.ends_with('/'))
        word.remove_suffix(1);
    std::string const name = to_lower_ascii(word);
    if (name == "img")
        return " [图片] ";
    if (name == "br")
        return " ";
    return "";
}

// A "<" with no ">" after it on the line is plain text, so "1 < 2" stays whole.
std::string replace_tags(std::string_view line)
{
    std::string text;
    text.reserve(line.size());
    std::size_t index = 0;
    while (index < line.size()) {
        if (line[index] == '<') {
            std::size_t close = line.find('>', index + 1);
            if (close != std::string_view::npos) {
                text += tag_replacement(line.substr(index + 1, close - index - 1));
                index = close + 1;
                continue;
            }
        }
        text += line[index++];
    }
    return text;
}

void replace_entities(std::string& text)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> entities { {
        { "&nbsp;", " " },
        { "&lt;", "<" },
        { "&gt;", ">" },
        { "&amp;", "&" },
        { "&quot;", "\"" },
        { "&#39;", "'" },
    } };
    // Each entity gets a full pass in table order. "&amp;lt;" therefore ends as "&lt;", because
    // the pass for "&lt;" is over when "&amp;" is decoded.
    for (auto const& [entity, replacement] : entities)
        replace_all(text, entity, replacement);
}

std::string_view without_block_marks(std::string_view text)
{
    text = trim_unicode_whitespace(text);
    while (text.starts_with('#'))
        text.remove_prefix(1);
    while (text.starts_with('>'))
        text.remove_prefix(1);
    return trim_unicode_whitespace(text);
}

std::string_view without_list_marker(std::string_view text)
{
    constexpr std::array<std::string_view, 6> task_markers { "- [ ] ", "- [x] ", "- [X] ", "* [ ] ", "* [x] ", "* [X] " };
    constexpr std::array<std::string_view, 3> bullet_markers { "- ", "* ", "+ " };
    // Task markers go first because "- [x] done" also begins with "- ": the bullet alone would
    // leave "[x] done", and keep_link_labels would turn that into "x done".
    for (auto marker : task_markers) {
        if (text.starts_with(marker))
            return trim_unicode_whitespace(text.substr(marker.size()));
    }
    for (auto marker : bullet_markers) {
        if (text.starts_with(marker))
            return trim_unicode_whitespace(text.substr(marker.size()));
    }
    return text;
}

void remove_inline_marks(std::string& text)
{
    // The asterisk and underscore go only in pairs, so "snake_case" survives; "~" goes singly,
    // which also clears "~~old~~".
    for (std::string_view mark : { "**", "__", "`", "~" })
        replace_all(text, mark, "");
    // A space instead of nothing keeps table cells apart: "a|b" becomes "a b".
    std::replace(text.begin(), text.end(), '|', ' ');
}

// "[label](target)" keeps the label; every "!" goes, which also turns images into their alt text.
std::string keep_link_labels(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        char const c = text[index++];
        if (c == '!')
            continue;
        if (c != '[') {
            result += c;
            continue;
        }
        // Without a "]" the rest of the text is the label, and both limits keep the index within
        // the text. For "[a](b) c" the label is "a", the index lands on "(" at 3, then moves past
        // ")" to 6, giving "a c".
        std::size_t close = std::min(text.find(']', index), text.size());
        result.append(text.substr(index, close - index));
        index = std::min(close + 1, text.size());
        if (index < text.size() && text[index] == '(')
            index = std::min(text.find(')', index), text.size() - 1) + 1;
    }
    return result;
}

// The title stays absent until a heading with text is found, which lets the caller fall back to
// the file name.
struct HeadText {
    std::optional<std::string> title;
    std::vector<std::string> summary_lines;
};

HeadText read_head_text(std::string_view head, std::size_t max_lines)
{
    HeadText found;
    bool inside_fence = false;
    std::size_t start = 0;
    // The walk ends as soon as the summary is full, so a first heading below that point is not
    // used as the title.
    while (start < head.size() && found.summary_lines.size() < max_lines) {
        std::size_t end = std::min(head.find('\n', start), head.size());
        std::string_view line = trim_unicode_whitespace(head.substr(start, end - start));
        start = end + 1;
        // Fences are handled before the inside_fence test, or the closing one would be skipped as
        // code. A fence left open hides the rest of the head.
        if (line.starts_with("```")) {
            inside_fence = !inside_fence;
            continue;
        }
        if (line.empty() || inside_fence)
            continue;
        std::string text = strip_markdown_line(line);
        // Only headings met before a title is set are kept out of the summary; later ones count as
        // text lines. A heading that strips to nothing leaves the title open for the next.
        if (!found.title && line.starts_with('#')) {
            if (!text.empty())
                found.title = std::move(text);
            continue;
        }
        if (!text.empty())
            found.summary_lines.push_back(std::move(text));
    }
    return found;
}

std::string join_summary(std::vector<std::string> const& lines)
{
    if (lines.empty())
        return no_preview;
    std::string summary = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        summary += summary_separator;
        summary += lines[i];
    }
    return summary;
}

}

// The order matters: tags go before entities, so a written "&lt;b&gt;" shows as "<b>" and is not
// dropped as a tag, and quote marks go before list markers, so "> - item" gives "item". "- [x]
// **Ship** [docs](u)" loses its marker, then the asterisks, then the target, and ends as "Ship
// docs".
std::string strip_markdown_line(std::string_view line)
{
    std::string text = replace_tags(line);
    replace_entities(text);
    // The inner calls return views into `text`, so the result is copied before `text` is
    // overwritten.
    text = std::string(without_list_marker(without_block_marks(text)));
    remove_inline_marks(text);
    return std::string(trim_unicode_whitespace(keep_link_labels(text)));
}

std::string display_title_from_path(std::string_view path)
{
    std::string name = file_name(path);
    // At most one ending is removed: "a.md.markdown" becomes "a.md".
    if (name.ends_with(".markdown"))
        name.resize(name.size() - 9);
    else if (name.ends_with(".md"))
        name.resize(name.size() - 3);
    return name;
}

Result<FilePreviewPayload> read_file_preview(std::string const& path, std::optional<std::uint64_t> max_bytes,
    std::optional<std::uint64_t> max_lines)
{
    auto times = metadata_times(path);
    FilePreviewPayload preview { path, {}, {}, std::move(times.created), std::move(times.updated) };
    if (is_image_file(path)) {
        preview.title = display_title_from_path(path);
        preview.summary = image_summary;
        return preview;
    }
    if (!is_supported_text_file(path))
        return make_error(unsupported_type_message);

    // The limits bind only values that were passed: 100 becomes 256, and an absent one takes the
    // default.
    std::size_t const byte_limit = max_bytes ? std::clamp<std::uint64_t>(*max_bytes, least_max_bytes, most_max_bytes) : default_max_bytes;
    // Zero becomes 1, since a limit of 0 would end the walk before the first line and lose the
    // title too.
    std::size_t const line_limit = max_lines ? std::max<std::uint64_t>(*max_lines, 1) : default_max_lines;
    RegularFile const file = TRY(open_regular_file(path, only_file_content_message));
    std::string bytes;
    std::size_t const length = TRY(read_regular_file(file, byte_limit, bytes));
    // Only the first `length` bytes are used. The byte limit can cut a character in half, which
    // the lossy conversion tolerates.
    std::string head = to_utf8_lossy(std::string_view(bytes).substr(0, length));

    HeadText text = read_head_text(head, line_limit);
    preview.title = text.title ? std::move(*text.title) : display_title_from_path(path);
    preview.summary = join_summary(text.summary_lines);
    return preview;
}

void register_preview_commands(CommandTable& table)
{
    // The two counts have the same type, so swapping their keys would still compile.
    add_text_and_counts_command(table, "read_file_preview", read_file_preview, "path", "maxBytes", "maxLines");
}

}
