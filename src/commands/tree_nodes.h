#pragma once

#include "models/file_tree.h"
#include "utils/path_utils.h"

namespace quillora {

// The nodes the scan and the file commands answer: id and path are the path as text.
FileTreeNode file_node(std::string const& path, std::string name, MetadataTimes times);
FileTreeNode directory_node(std::string const& path, std::string name, MetadataTimes times, std::vector<FileTreeNode> children);

// A file node for whatever is at `path` now; its kind is "file" in any case.
FileTreeNode file_node_from_path(std::string const& path);

}
