#include "commands/tree_scan.h"

#include "commands/tree_nodes.h"
#include "utils/file_io.h"
#include "utils/ignore_rules.h"
#include "utils/os_error.h"
#include "utils/path_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

namespace quillora {

namespace {

constexpr unsigned metadata_mask = STATX_BASIC_STATS | STATX_BTIME;

// One entry that becomes a node. `info` is null when the entry could not be examined.
struct ScannedEntry {
    std::string const& path;
    std::string_view name;
    struct statx const* info;

    MetadataTimes times() const { return info ? metadata_times(*info) : MetadataTimes {}; }
};

// Receives the nodes of a scan in answer order; a folder's children come between its two calls.
class TreeSink {
public:
    virtual ~TreeSink() = default;
    virtual void file(ScannedEntry const& entry) = 0;
    virtual void enter_folder(ScannedEntry const& entry) = 0;
    virtual void leave_folder(ScannedEntry const& entry) = 0;
};

// A folder's identity on disk, to notice a link to a folder the scan has already expanded.
struct FolderIdentity {
    dev_t device;
    std::uint64_t inode;
    bool operator==(FolderIdentity const&) const = default;
};

struct FolderIdentityHash {
    std::size_t operator()(FolderIdentity const& identity) const
    {
        return std::hash<std::uint64_t>()(identity.inode) ^ (std::hash<dev_t>()(identity.device) << 1);
    }
};

// What a scan remembers while it walks. `tops` are the folders whose own contents are being
// walked: the root, and each folder outside it that a link led to, links resolved.
struct ScanState {
    std::unordered_set<FolderIdentity, FolderIdentityHash> expanded;
    std::vector<std::string> tops;
};

FolderIdentity identity_of(struct statx const& info)
{
    return { makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino };
}

// A listed entry; its metadata, when examined, is `infos[info_index]` of its listing.
struct ListedEntry {
    std::string name;
    bool is_folder { false };
    // A folder reached through a symbolic link.
    bool is_link { false };
    bool examined { false };
    std::uint32_t info_index { 0 };
};

struct Listing {
    std::vector<ListedEntry> entries;
    std::vector<struct statx> infos;
};

bool is_symbolic_link(int folder_fd, struct dirent const& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_LNK;
    struct stat info {};
    return fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The entries of a folder that may become nodes, in answer order, each examined once (links
// followed) relative to the folder. Plain files that cannot be shown need no stat.
Result<Listing> list_folder(std::string const& path)
{
    int folder_fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0)
        return last_os_error();
    DIR* folder = fdopendir(folder_fd);
    if (!folder) {
        int saved_errno = errno;
        close(folder_fd);
        return os_error(saved_errno);
    }
    Listing listing;
    // An entry that cannot be read ends the listing; what was read stays.
    while (struct dirent* entry = readdir(folder)) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == ".." || should_ignore(name))
            continue;
        bool const viewable = is_viewable_file(name);
        bool const maybe_folder = entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        if (!maybe_folder && !viewable)
            continue;
        // Examined straight into its slot, which is given back when there is nothing to keep.
        struct statx& info = listing.infos.emplace_back();
        bool const examined = statx(folder_fd, entry->d_name, AT_NO_AUTOMOUNT, metadata_mask, &info) == 0;
        bool const is_folder = examined && S_ISDIR(info.stx_mode);
        if (!examined || (!is_folder && !viewable))
            listing.infos.pop_back();
        if (!is_folder && !viewable)
            continue;
        auto const info_index = static_cast<std::uint32_t>(examined ? listing.infos.size() - 1 : 0);
        bool const is_link = is_folder && is_symbolic_link(folder_fd, *entry);
        listing.entries.push_back({ std::string(name), is_folder, is_link, examined, info_index });
    }
    closedir(folder);
    std::sort(listing.entries.begin(), listing.entries.end(), [](ListedEntry const& a, ListedEntry const& b) {
        if (a.is_folder != b.is_folder)
            return a.is_folder;
        return a.name < b.name;
    });
    return listing;
}

// Whether the scan reaches `target` (links resolved) at its own place below one of the tops:
// every folder between is one the scan lists.
bool reached_at_own_place(std::string const& target, std::vector<std::string> const& tops)
{
    auto const inner = path_components(target);
    for (auto const& top : tops) {
        auto const outer = path_components(top);
        if (inner.size() < outer.size() || !std::equal(outer.begin(), outer.end(), inner.begin()))
            continue;
        if (std::none_of(inner.begin() + static_cast<std::ptrdiff_t>(outer.size()), inner.end(), should_ignore))
            return true;
    }
    return false;
}

void walk_listing(std::string const& path, Listing const& listing, ScanState& state, TreeSink& sink);

// A subfolder that cannot be listed (no permission, gone meanwhile) is listed empty: the rest of
// the workspace still shows.
void walk_folder(std::string const& path, ScanState& state, TreeSink& sink)
{
    if (auto children = list_folder(path))
        walk_listing(path, *children, state, sink);
}

// A folder is expanded where it stands. A link to a folder the scan also reaches at its own
// place is listed empty, so the user's real folder is the full one whatever the name order; a
// link leading out of the root is expanded, once per folder, so cycles end and two links to
// one folder at every level cannot double the answer per level.
void walk_linked_folder(std::string const& link, struct statx const& info, ScanState& state, TreeSink& sink)
{
    auto target = resolved_path(link);
    if (!target || reached_at_own_place(*target, state.tops) || !state.expanded.insert(identity_of(info)).second)
        return;
    state.tops.push_back(std::move(*target));
    walk_folder(link, state, sink);
    state.tops.pop_back();
}

// The listing is read and its folder closed before descending, so a deep tree holds one
// descriptor.
void walk_listing(std::string const& path, Listing const& listing, ScanState& state, TreeSink& sink)
{
    for (auto const& listed : listing.entries) {
        std::string const child = join_path(path, listed.name);
        struct statx const* info = listed.examined ? &listing.infos[listed.info_index] : nullptr;
        ScannedEntry const entry { child, listed.name, info };
        if (!listed.is_folder) {
            sink.file(entry);
            continue;
        }
        sink.enter_folder(entry);
        if (listed.is_link)
            walk_linked_folder(child, *info, state, sink);
        else if (state.expanded.insert(identity_of(*info)).second)
            walk_folder(child, state, sink);
        sink.leave_folder(entry);
    }
}

Result<void> walk_tree(std::string const& path, TreeSink& sink)
{
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, metadata_mask, &info) != 0)
        return make_error("路径不存在：" + path_to_string(path));
    Listing const listing = TRY(list_folder(path));
    ScanState state { { identity_of(info) }, {} };
    if (auto root = resolved_path(path))
        state.tops.push_back(std::move(*root));
    walk_listing(path, listing, state, sink);
    return {};
}

class NodeBuilder final : public TreeSink {
public:
    void file(ScannedEntry const& entry) override
    {
        m_levels.back().push_back(file_node(entry.path, std::string(entry.name), entry.times()));
    }
    void enter_folder(ScannedEntry const&) override { m_levels.emplace_back(); }
    void leave_folder(ScannedEntry const& entry) override
    {
        std::vector<FileTreeNode> children = std::move(m_levels.back());
        m_levels.pop_back();
        m_levels.back().push_back(directory_node(entry.path, std::string(entry.name), entry.times(), std::move(children)));
    }

    std::vector<FileTreeNode> take_nodes() { return std::move(m_levels.front()); }

private:
    std::vector<std::vector<FileTreeNode>> m_levels { 1 };
};

// An empty text with room for about 300,000 nodes. Pages of a reservation that are never written
// cost nothing, while growing by doubling would copy the answer again and again into fresh
// memory. Where the system offers huge pages on request, the reservation asks for them:
// faulting tens of megabytes in page by page was a large part of a big scan's time.
std::string reserved_answer()
{
    constexpr std::size_t reserved_bytes = 64 << 20;
    constexpr std::uintptr_t huge_page = 2 << 20;
    std::string text;
    text.reserve(reserved_bytes);
    auto const start = reinterpret_cast<std::uintptr_t>(text.data());
    std::uintptr_t const first = (start + huge_page - 1) & ~(huge_page - 1);
    std::uintptr_t const last = (start + reserved_bytes) & ~(huge_page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only a hint
    return text;
}

// Writes each node as to_json(FileTreeNode) would, keys in record order.
class CompactJsonWriter final : public TreeSink {
public:
    void file(ScannedEntry const& entry) override
    {
        begin_node(entry, FileTreeKind::File);
        m_out += "null";
        end_node(entry);
    }
    void enter_folder(ScannedEntry const& entry) override
    {
        begin_node(entry, FileTreeKind::Directory);
        m_out += '[';
        m_first_in_list.push_back(true);
    }
    void leave_folder(ScannedEntry const& entry) override
    {
        m_out += ']';
        m_first_in_list.pop_back();
        end_node(entry);
    }

    std::string take_text()
    {
        m_out += ']';
        return std::move(m_out);
    }

private:
    void optional_string(std::optional<std::string> const& text)
    {
        if (text)
            append_json_string(m_out, *text);
        else
            m_out += "null";
    }

    // Everything up to the value of "children".
    void begin_node(ScannedEntry const& entry, FileTreeKind kind)
    {
        if (!m_first_in_list.back())
            m_out += ',';
        m_first_in_list.back() = false;
        std::string const text = path_to_string(entry.path);
        m_out += "{\"id\":";
        append_json_string(m_out, text);
        m_out += ",\"name\":";
        append_json_string(m_out, entry.name);
        m_out += ",\"path\":";
        append_json_string(m_out, text);
        m_out += ",\"kind\":\"";
        m_out += kind_name(kind);
        m_out += "\",\"extension\":";
        optional_string(kind == FileTreeKind::File ? extension(entry.path) : std::nullopt);
        m_out += ",\"children\":";
    }

    void end_node(ScannedEntry const& entry)
    {
        MetadataTimes const times = entry.times();
        m_out += ",\"updatedAt\":";
        optional_string(times.updated);
        m_out += ",\"createdAt\":";
        optional_string(times.created);
        m_out += ",\"size\":";
        m_out += times.size ? std::to_string(*times.size) : "null";
        m_out += ",\"pinned\":null}";
    }

    std::string m_out = [] {
        std::string text = reserved_answer();
        text += '[';
        return text;
    }();
    std::vector<bool> m_first_in_list { true };
};

}

Result<std::vector<FileTreeNode>> scan_tree(std::string const& path)
{
    NodeBuilder builder;
    TRY_VOID(walk_tree(path, builder));
    return builder.take_nodes();
}

Result<std::string> scan_tree_json(std::string const& path)
{
    CompactJsonWriter writer;
    TRY_VOID(walk_tree(path, writer));
    return writer.take_text();
}

}
