/*
 * Takes paths apart and rebuilds them as text, and reads file times and size through statx.
 * path_components and last_component follow the same rules for separators and "." components;
 * parent_path relies on that agreement, and lies_inside compares component lists instead of raw
 * text. The views returned point into the caller's path, which must outlive them.
 */
#include "utils/path_utils.h"

#include "utils/text.h"
#include "utils/time.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace quillora {

std::string path_to_string(std::string_view path) { return to_utf8_lossy(path); }

std::vector<std::string_view> path_components(std::string_view path)
{
    std::vector<std::string_view> components;
    std::size_t index = 0;
    if (path.starts_with('/')) {
        components.push_back(path.substr(0, 1));
        index = 1;
    }
    bool first = true;
    while (index <= path.size()) {
        std::size_t slash = path.find('/', index);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view component = path.substr(index, slash - index);
        if (!component.empty()) {
            // "./a/./b" gives ".", "a", "b", while "/./a" gives "/", "a", because the root already
            // stands in front.
            bool const leading_dot = first && components.empty();
            if (component != "." || leading_dot)
                components.push_back(component);
            first = false;
        }
        if (slash == path.size())
            break;
        index = slash + 1;
    }
    return components;
}

std::optional<std::string_view> last_component(std::string_view path)
{
    // Walks back over trailing separators and "." components without splitting the whole
    // path: the tree scan asks this for every entry.
    std::size_t end = path.size();
    // For "a/b/./" the first pass strips the slash and finds ".", so end moves back to the start
    // of that component; the second pass finds "b".
    while (true) {
        while (end > 0 && path[end - 1] == '/')
            --end;
        if (end == 0)
            return std::nullopt;
        std::size_t const slash = path.rfind('/', end - 1);
        std::size_t const start = slash == std::string_view::npos ? 0 : slash + 1;
        std::string_view const component = path.substr(start, end - start);
        if (component == "..")
            return std::nullopt;
        if (component != ".")
            return component;
        // "." counts only in front, and then the path has no last name.
        if (start == 0)
            return std::nullopt;
        end = start;
    }
}

std::string file_name(std::string_view path)
{
    auto name = last_component(path);
    if (!name || !is_valid_utf8(*name))
        return "Untitled";
    return std::string(*name);
}

NameParts split_extension(std::string_view name)
{
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return { name, std::nullopt };
    return { name.substr(0, dot), name.substr(dot + 1) };
}

std::string insert_before_extension(NameParts const& parts, std::string_view suffix)
{
    std::string name(parts.stem);
    name += suffix;
    // An empty extension still gets its dot back: "a." with suffix "X" becomes "aX.".
    if (parts.extension) {
        name += '.';
        name += *parts.extension;
    }
    return name;
}

std::optional<std::string> parent_path(std::string_view path)
{
    auto components = path_components(path);
    // Once last_component has found a name, that name is also the last entry of the list, so
    // pop_back removes exactly it.
    if (components.empty() || !last_component(path))
        return std::nullopt;
    components.pop_back();
    // A lone relative name such as "a" has an empty parent, which differs from an absent one;
    // join_path turns it back into the bare name.
    if (components.empty())
        return std::string();
    std::string parent;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // The root already ends in a slash, so "/" and "a" join as "/a", not "//a".
        if (i > 0 && parent != "/")
            parent += '/';
        parent += components[i];
    }
    return parent;
}

std::string join_path(std::string_view parent, std::string_view name)
{
    if (name.starts_with('/') || parent.empty())
        return std::string(name);
    std::string joined(parent);
    if (!joined.ends_with('/'))
        joined += '/';
    joined += name;
    return joined;
}

bool lies_inside(std::string_view path, std::string_view folder)
{
    auto const inner = path_components(path);
    auto const outer = path_components(folder);
    // The size test makes a folder not lie inside itself, and keeps std::equal from reading past
    // the end of inner. Whole components are compared, so "/ab" is not inside "/a".
    if (inner.size() <= outer.size() || !std::equal(outer.begin(), outer.end(), inner.begin()))
        return false;
    // A ".." after the common part could lead back out.
    return std::none_of(inner.begin() + static_cast<std::ptrdiff_t>(outer.size()), inner.end(),
        [](std::string_view component) { return component == ".."; });
}

MetadataTimes metadata_times(std::string const& path)
{
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return {};
    return metadata_times(info);
}

MetadataTimes metadata_times(struct statx const& info)
{
    MetadataTimes times;
    // The mask tells which fields were really filled in; a file system may have no birth time even
    // when asked.
    if (info.stx_mask & STATX_MTIME)
        times.updated = format_rfc3339_utc(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    if (info.stx_mask & STATX_BTIME)
        times.created = format_rfc3339_utc(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
    else
        times.created = times.updated;
    if (S_ISREG(info.stx_mode))
        times.size = info.stx_size;
    return times;
}

}
