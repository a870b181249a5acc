/*
 * Builds the tree records for files and folders: a shared helper fills what both kinds have, then
 * each builder adds its own part, extension or children.
 */
#include "commands/tree_nodes.h"

#include "utils/ignore_rules.h"

namespace quillora {

namespace {

FileTreeNode node_at(std::string const& path, std::string name, FileTreeKind kind, MetadataTimes times)
{
    FileTreeNode node;
    node.id = path_to_string(path);
    node.name = std::move(name);
    // Copied from the converted id, not the raw argument, so the two fields match.
    node.path = node.id;
    node.kind = kind;
    node.updated_at = std::move(times.updated);
    node.created_at = std::move(times.created);
    node.size = times.size;
    return node;
}

}

FileTreeNode file_node(std::string const& path, std::string name, MetadataTimes times)
{
    FileTreeNode node = node_at(path, std::move(name), FileTreeKind::File, std::move(times));
    node.extension = extension(path);
    return node;
}

FileTreeNode directory_node(std::string const& path, std::string name, MetadataTimes times, std::vector<FileTreeNode> children)
{
    FileTreeNode node = node_at(path, std::move(name), FileTreeKind::Directory, std::move(times));
    node.children = std::move(children);
    return node;
}

// Looks the metadata up itself; the scan calls file_node directly with what it has already read.
FileTreeNode file_node_from_path(std::string const& path) { return file_node(path, file_name(path), metadata_times(path)); }

}
