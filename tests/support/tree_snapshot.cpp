/*
 * Walks a tree into a map of plain values that tests can compare before and after a command, and
 * prints such a map as text.
 */
#include "support/tree_snapshot.h"

#include "support/temp_folder.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace quillora::testing {

TreeSnapshot snapshot_tree(std::string const& root)
{
    TreeSnapshot tree;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        // is_directory() follows links, so a link to a folder needs the second test to be
        // recorded.
        if (entry.is_directory() && !entry.is_symlink())
            continue;
        std::string const path = entry.path().string();
        struct stat info {};
        // lstat describes the link itself, where stat would describe its target.
        lstat(path.c_str(), &info);
        EntryState state;
        state.mode = info.st_mode & 07777;
        state.is_link = S_ISLNK(info.st_mode);
        state.bytes = state.is_link ? fs::read_symlink(entry.path()).string() : read_bytes(path);
        // Lexically: relative() would resolve a link entry to where it points.
        tree.emplace(entry.path().lexically_relative(root).string(), std::move(state));
    }
    return tree;
}

std::string describe(TreeSnapshot const& tree)
{
    std::string text;
    for (auto const& [path, state] : tree)
        text += path + " (" + std::to_string(state.bytes.size()) + " bytes)\n";
    return text;
}

}
