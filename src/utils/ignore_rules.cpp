/*
 * Decides from the text of a path alone which entries are skipped and what kind a file is; the
 * file system is not consulted, so a folder named "a.md" counts as text too. Both path tests end
 * in is_ignored_name: should_ignore passes it the last component, has_ignored_component goes
 * through the components until one matches. The file-kind tests look up the lower-cased extension,
 * so table entries must be lower case and have no dot.
 */
#include "utils/ignore_rules.h"

#include "utils/path_utils.h"
#include "utils/text.h"

#include <array>

namespace quillora {

namespace {

constexpr std::array<std::string_view, 12> ignored_names {
    ".git", "dist", "build", ".next", ".vite", "node_modules",
    "target", "coverage", ".DS_Store", ".obsidian", ".smart-env", ".quillora-trash",
};

constexpr std::string_view temp_suffix = ".quillora.tmp";

constexpr std::array<std::string_view, 16> text_extensions {
    "md", "markdown", "txt", "json", "yaml", "yml", "toml", "ts",
    "tsx", "js", "jsx", "py", "rs", "css", "html", "htm",
};

constexpr std::array<std::string_view, 6> image_extensions { "png", "jpg", "jpeg", "gif", "svg", "webp" };

template<std::size_t N>
bool contains(std::array<std::string_view, N> const& set, std::string_view value)
{
    for (auto item : set) {
        if (item == value)
            return true;
    }
    return false;
}

}

bool is_ignored_name(std::string_view name, bool dot_dot_allowed)
{
    if (contains(ignored_names, name))
        return true;
    if (name.ends_with(temp_suffix))
        return true;
    // Must come before the hidden-name test, which would match ".." by its leading dot.
    if (dot_dot_allowed && name == "..")
        return false;
    // The size test keeps "." from counting as hidden and guards front(), which is undefined on an
    // empty name.
    return name.size() > 1 && name.front() == '.';
}

bool should_ignore(std::string_view path)
{
    auto name = last_component(path);
    if (!name || !is_valid_utf8(*name))
        return true;
    return is_ignored_name(*name);
}

bool has_ignored_component(std::string_view path)
{
    for (auto component : path_components(path)) {
        if (component == "/" || component == ".")
            continue;
        // Invalid bytes become U+FFFD, which never changes the outcome of the test.
        if (is_ignored_name(component, true))
            return true;
    }
    return false;
}

std::optional<std::string> extension(std::string_view path)
{
    auto name = last_component(path);
    if (!name)
        return std::nullopt;
    auto raw = split_extension(*name).extension;
    if (!raw || !is_valid_utf8(*raw))
        return std::nullopt;
    // "Notes.MD" gives "md", so the tables match whatever the case of the name.
    return to_lower_unicode(*raw);
}

bool is_viewable_file(std::string_view path)
{
    auto ext = extension(path);
    return ext && (contains(text_extensions, *ext) || contains(image_extensions, *ext));
}

bool is_supported_text_file(std::string_view path)
{
    auto ext = extension(path);
    return ext && contains(text_extensions, *ext);
}

bool is_image_file(std::string_view path)
{
    auto ext = extension(path);
    return ext && contains(image_extensions, *ext);
}

}
