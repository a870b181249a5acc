#pragma once

#include "models/file_tree.h"
#include "utils/result.h"

#include <string>
#include <vector>

namespace quillora {

// A folder's contents as tree nodes: ignored names dropped, folders first, then byte order of
// the names; plain files only when viewable. Every folder is expanded at its own place; a link to
// a folder the scan also reaches there is listed empty, and a link leading out of the root is
// expanded once per scan. A subfolder that cannot be listed is listed empty too; a root that
// cannot be listed fails with the system's text.
Result<std::vector<FileTreeNode>> scan_tree(std::string const& path);

// The same scan's answer as compact JSON, written while the folders are walked: the same text
// as the nodes' JSON, without holding a tree of hundreds of thousands of records first.
Result<std::string> scan_tree_json(std::string const& path);

}
