// Checks that the workspace search as it runs (files in parallel, queries found without
// lowering where they can be) answers byte for byte what the plain algorithm answers (one
// thread, every file lowered whole): search_compare FILE_LIST QUERY...
// Prints one line per query and exits 1 on the first difference.
#include "commands/search.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace quillora;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: search_compare FILE_LIST QUERY...\n", stderr);
        return 2;
    }
    std::vector<std::string> paths;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);)
        paths.push_back(line);

    for (int i = 2; i < argc; ++i) {
        std::string const plain = to_compact_json(search_workspace(paths, argv[i], SearchOptions { .threads = 1, .always_lower = true }));
        std::string const fast = to_compact_json(search_workspace(paths, argv[i]));
        bool const same = plain == fast;
        std::printf("    \"%s\": %s (%zu bytes of answer)\n", argv[i], same ? "identical" : "DIFFERENT", plain.size());
        if (!same)
            return 1;
    }
    return 0;
}
