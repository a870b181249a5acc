/*
 * Checks the folder tree scan and the creation of folders. Trees are built in temporary folders,
 * scanned, and compared either node by node or as short texts that show names and nesting. The
 * JSON written directly by the scan must match the JSON made from the nodes, and the command must
 * print the same. Links get most of the attention, because a folder reachable by several ways may
 * be expanded only once. Cases about permissions go through the command in a separate process,
 * which can give up root.
 */
#include "commands/folders.h"
#include "models/json.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "utils/path_utils.h"

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillora;
using namespace quillora::testing;

namespace {

// Top level only and in scan order, so a comparison checks sorting and filtering at once.
std::vector<std::string> names_of(std::vector<FileTreeNode> const& nodes)
{
    std::vector<std::string> names;
    for (auto const& node : nodes)
        names.push_back(node.name);
    return names;
}

// Permission checks do not bind root; such cases run the call as "nobody" then.
ProcessOutput call_without_privileges(std::string const& command, std::string const& json)
{
    if (geteuid() != 0)
        return quillora_call(command, json);
    // Supplementary groups are cleared too, since one of root's groups could still grant access.
    // Only the child process changes identity; the test keeps its rights and can tidy up
    // afterwards.
    return run_process({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QUILLORA_BINARY, "call",
                           command, "-" },
        json);
}

// Builds the object through the JSON library, so quotes or backslashes in a path are escaped
// properly.
std::string arguments(std::initializer_list<std::pair<char const*, std::string>> pairs)
{
    Json object = Json::object();
    for (auto const& [key, value] : pairs)
        object[key] = value;
    return dump_compact(object);
}

}

TEST(TreeScan, FoldersComeFirstThenNamesInByteOrderWithIgnoredAndUnviewableLeftOut)
{
    TempFolder root;
    // Left out are the hidden `.git`, the ignored `node_modules`, the name ending in
    // `.quillora.tmp` and the unviewable `data.csv`.
    for (auto name : { "b.md", "A.md", "photo.PNG", "data.csv", "notes/x.md", "Zeta/.keep", ".git/HEAD", "node_modules/m.js",
             "notes.md.quillora.tmp", "Bb.md", "B.md" })
        root.write(name, "x");
    root.make_folder("only-csv");
    root.write("only-csv/data.csv", "1,2");

    auto tree = scan_tree(root.path());
    ASSERT_TRUE(tree.ok()) << tree.error().message;
    // Folders first, then bytes: `Zeta` precedes `notes` because Z (0x5A) is below n (0x6E), and
    // `B.md` precedes `Bb.md` because the dot (0x2E) is below b (0x62).
    EXPECT_EQ(names_of(*tree), (std::vector<std::string> { "Zeta", "notes", "only-csv", "A.md", "B.md", "Bb.md", "b.md", "photo.PNG" }));

    FileTreeNode const& zeta = (*tree)[0];
    EXPECT_EQ(zeta.kind, FileTreeKind::Directory);
    // A folder has a list of children even when it is empty, while a file has none at all. This
    // difference tells the two apart in the short forms further down.
    ASSERT_TRUE(zeta.children.has_value());
    EXPECT_TRUE(zeta.children->empty()); // ".keep" is hidden
    EXPECT_FALSE(zeta.extension.has_value());
    EXPECT_FALSE(zeta.size.has_value());
    EXPECT_TRUE((*tree)[2].children->empty()); // a folder of unviewable files is still listed

    // Index 7 is the last of the eight names checked above.
    FileTreeNode const& photo = (*tree)[7];
    std::string const photo_path = root.child("photo.PNG");
    MetadataTimes const times = metadata_times(photo_path);
    EXPECT_EQ(photo.id, photo_path);
    EXPECT_EQ(photo.path, photo_path);
    EXPECT_EQ(photo.name, "photo.PNG");
    EXPECT_EQ(photo.kind, FileTreeKind::File);
    // The extension is lower-cased, while name and path keep the spelling on disk.
    EXPECT_EQ(photo.extension, "png");
    EXPECT_FALSE(photo.children.has_value());
    EXPECT_EQ(photo.updated_at, times.updated);
    EXPECT_EQ(photo.created_at, times.created);
    EXPECT_EQ(photo.size, 1u);
    EXPECT_FALSE(photo.pinned.has_value());
    EXPECT_EQ(names_of(*(*tree)[1].children), std::vector<std::string> { "x.md" });
}

TEST(TreeScan, TheWrittenAnswerIsTheNodesJsonToTheByte)
{
    TempFolder root;
    // Names with quotes, backslashes, control characters, DEL and non-ASCII letters, each of which
    // the direct writer has to treat exactly as the library does.
    for (auto name : { "a\"quote.md", "back\\slash.md", "tab\tand\nnewline.md", "ctl\x01\x1f.md", "del\x7f.md", "中文/笔记.md",
             "deep/er/est.txt", "UPPER.PNG" })
        root.write(name, "content");
    // A link to nothing is still listed, but its times and size cannot be read, which gives the
    // three nulls looked for below.
    ASSERT_EQ(symlink("nowhere.md", root.child("dangling.md").c_str()), 0);

    // The root is passed with a trailing slash, yet the paths in the answer must not contain a
    // double one.
    auto nodes = scan_tree(root.path() + "/");
    auto text = scan_tree_json(root.path() + "/");
    ASSERT_TRUE(nodes.ok() && text.ok());
    EXPECT_EQ(*text, dump_compact(to_json(*nodes)));
    EXPECT_NE(text->find(R"("id":")" + root.path() + R"(/dangling.md","name":"dangling.md")"), std::string::npos);
    EXPECT_NE(text->find(R"("updatedAt":null,"createdAt":null,"size":null)"), std::string::npos);

    std::string escaped;
    // Covers the short escapes such as `\b` and `\f`, control characters that have none, and
    // characters next to them that are easily escaped by mistake: DEL, the slash and é.
    append_json_string(escaped, "a\"b\\c\b\f\n\r\t\x01\x1f\x7f/é");
    EXPECT_EQ(escaped, dump_compact(Json("a\"b\\c\b\f\n\r\t\x01\x1f\x7f/é")));
}

namespace {

// A tree in short: files by name, folders as name[children].
std::string shape(std::vector<FileTreeNode> const& nodes)
{
    std::string text;
    for (auto const& node : nodes) {
        text += (text.empty() ? "" : " ") + node.name;
        // Brackets appear for every folder, so an unexpanded link reads `alias[]` while a file is
        // just its name.
        if (node.children)
            text += "[" + shape(*node.children) + "]";
    }
    return text;
}

struct LinkedTree {
    char const* name;
    // Makes the tree below `base`; the scanned root is `base`/ws.
    std::function<void(TempFolder const& base)> make;
    char const* shape;
};

// The target is stored as written and resolved from the folder that holds the link, not from
// `base`: `../outside` in `ws/a` leads to `outside` beside `ws`.
void link(TempFolder const& base, char const* target, char const* at)
{
    EXPECT_EQ(symlink(target, base.child(at).c_str()), 0) << at;
}

}

TEST(TreeScan, EveryFolderIsFullAtItsOwnPlaceAndLinksToItStayEmpty)
{
    // A folder that the scan reaches by itself is filled there and nowhere else, even if a link to
    // it sorts earlier. A folder without such a place, because it lies outside the root or under
    // an ignored name, is filled at the first link that leads to it.
    LinkedTree const cases[] = {
        { "a link named before the folder it leads to",
            [](TempFolder const& base) {
                // `alias` is visited before `real`, so a scan that simply filled whatever it met
                // first would put `x.md` in the wrong place.
                base.write("ws/real/x.md", "x");
                link(base, "real", "ws/alias");
            },
            "alias[] real[x.md]" },
        { "links to the root, to its own folder and to a sibling",
            [](TempFolder const& base) {
                // From `ws/real`, `..` is the scanned root and `.` is the folder being filled.
                // Following either would never end, so both stay empty.
                base.write("ws/real/n.md", "n");
                base.write("ws/other/o.md", "o");
                link(base, "../other", "ws/real/to-other");
                link(base, "..", "ws/real/up");
                link(base, ".", "ws/real/here");
            },
            "other[o.md] real[here[] to-other[] up[] n.md]" },
        { "links out of the root, twice to one folder",
            [](TempFolder const& base) {
                // Neither link is the folder's own place, so the first in order, `a`, gets the
                // contents and `b` stays empty.
                base.write("outside/o.md", "o");
                base.make_folder("ws");
                link(base, "../outside", "ws/a");
                link(base, "../outside", "ws/b");
            },
            "a[o.md] b[]" },
        { "a folder outside linking to itself and back into the root",
            [](TempFolder const& base) {
                // `out` fills the outside folder. Inside it, `in` leads to `ws/real`, which has
                // its own place, and `sub/up` leads back to the folder `out` already shows; both
                // stay empty.
                base.write("outside/sub/s.md", "s");
                base.write("ws/real/x.md", "x");
                link(base, "..", "outside/sub/up");
                link(base, "../ws/real", "outside/in");
                link(base, "../outside", "ws/out");
            },
            "out[in[] sub[up[] s.md]] real[x.md]" },
        { "a link into a folder the scan leaves out",
            [](TempFolder const& base) {
                // `node_modules` is skipped, so `pkg` never appears at its own place and the link
                // may show it in full.
                base.write("ws/node_modules/pkg/readme.md", "r");
                link(base, "node_modules/pkg", "ws/pkg");
            },
            "pkg[readme.md]" },
    };
    for (auto const& c : cases) {
        TempFolder base;
        c.make(base);
        auto tree = scan_tree(base.child("ws"));
        ASSERT_TRUE(tree.ok()) << c.name << ": " << tree.error().message;
        EXPECT_EQ(shape(*tree), c.shape) << c.name;
    }
}

TEST(TreeScan, FailuresNameThePathOrCarryTheSystemText)
{
    TempFolder root;
    root.write("file.md", "x");
    auto missing = scan_tree(root.child("gone"));
    ASSERT_FALSE(missing.ok());
    // A missing root gets a message of its own that names the path; a root that is a file gets the
    // system's text.
    EXPECT_EQ(missing.error().message, "路径不存在：" + root.child("gone"));

    auto of_file = scan_tree(root.child("file.md"));
    ASSERT_FALSE(of_file.ok());
    EXPECT_EQ(of_file.error().message, "Not a directory (os error 20)");
}

namespace {

// The nodes of an answer, all levels.
std::size_t node_count(Json const& nodes)
{
    // Counts this level, then adds the levels below. The `children` of a file is not an array,
    // which ends the recursion.
    std::size_t count = nodes.size();
    for (auto const& node : nodes) {
        if (node["children"].is_array())
            count += node_count(node["children"]);
    }
    return count;
}

// The top level of an answer in short: each name, with its number of children for a folder.
std::string outline(Json const& nodes)
{
    std::string text;
    for (auto const& node : nodes) {
        text += (text.empty() ? "" : " ") + node["name"].get<std::string>();
        if (node["children"].is_array())
            text += "[" + std::to_string(node["children"].size()) + "]";
    }
    return text;
}

// `nodes` is the count over all levels and guards the size of the answer; `top_level` is the
// expected `outline`.
struct OddTree {
    char const* name;
    std::function<void(TempFolder const&)> make;
    std::size_t nodes;
    char const* top_level;
};

}

TEST(TreeScan, LinkedAndUnreadableFoldersCannotBlowUpOrHideTheScan)
{
    OddTree const cases[] = {
        // Two links to the next level beside it, 18 levels deep: expanded at every meeting, the
        // answer would triple per level. Each level is expanded at its own place only.
        { "link ladder",
            [](TempFolder const& root) {
                std::string level;
                // Each round adds four nodes: `a`, `b`, `next` and `note.md`. With the last note
                // that makes 18 * 4 + 1 = 73, where tripling would reach 3^18, about 387 million
                // folders, at the bottom alone.
                for (int depth = 0; depth < 18; ++depth) {
                    root.write(level + "note.md", "n");
                    root.make_folder(level + "next");
                    for (auto link : { "a", "b" })
                        EXPECT_EQ(symlink("next", root.child(level + link).c_str()), 0);
                    // The prefix grows to `next/next/` and so on, so each round works one level
                    // deeper.
                    level += "next/";
                }
                root.write(level + "note.md", "n");
            },
            18 * 4 + 1, "a[0] b[0] next[4] note.md" },
        // Closed to the caller (scanned as "nobody"): listed empty, and its siblings still show.
        { "unreadable subfolder",
            [](TempFolder const& root) {
                root.write("open/a.md", "a");
                root.write("shut/b.md", "b");
                // Modes are set explicitly so that the umask does not decide the result. `shut` is
                // closed only after its file is written; the three nodes are `open`, `a.md` and
                // `shut`.
                EXPECT_EQ(chmod(root.child("open").c_str(), 0755), 0);
                EXPECT_EQ(chmod(root.child("shut").c_str(), 0), 0);
            },
            3, "open[1] shut[0]" },
    };
    for (auto const& c : cases) {
        TempFolder root;
        // Lets "nobody" enter the root whatever mode the temporary folder was created with;
        // otherwise the scan would fail before reaching the case.
        ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
        c.make(root);
        auto answer = call_without_privileges("read_directory_tree", arguments({ { "rootPath", root.path() } }));
        ASSERT_EQ(answer.exit_code, 0) << c.name << ": " << answer.err;
        Json const nodes = Json::parse(answer.out);
        EXPECT_EQ(node_count(nodes), c.nodes) << c.name;
        EXPECT_EQ(outline(nodes), c.top_level) << c.name;
    }
}

TEST(TreeScan, AnUnreadableRootFailsWithTheSystemText)
{
    TempFolder root;
    root.write("a.md", "a");
    ASSERT_EQ(chmod(root.path().c_str(), 0), 0);
    auto answer = call_without_privileges("read_directory_tree", arguments({ { "rootPath", root.path() } }));
    // Opened again before the answer is checked, so the folder can be cleaned up whatever the
    // checks find.
    ASSERT_EQ(chmod(root.path().c_str(), 0700), 0);
    EXPECT_EQ(answer.exit_code, 1);
    EXPECT_EQ(answer.err, "Permission denied (os error 13)\n");
    // A failed scan prints no partial tree.
    EXPECT_EQ(answer.out, "");
}

TEST(TreeScan, TheCommandAnswersCompactJsonAndFailsWithExitCodeOne)
{
    TempFolder root;
    root.write("a.md", "x");
    auto nodes = scan_tree(root.path());
    ASSERT_TRUE(nodes.ok());
    auto answer = quillora_call("read_directory_tree", arguments({ { "rootPath", root.path() } }));
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    // The command adds just a newline to the compact JSON.
    EXPECT_EQ(answer.out, dump_compact(to_json(*nodes)) + "\n");

    auto missing = quillora_call("read_directory_tree", arguments({ { "rootPath", "/no/such/root" } }));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "路径不存在：/no/such/root\n");

    // A value of the wrong type is a malformed call and gives exit code 2; a well-formed call that
    // fails gives 1.
    auto rejected = quillora_call("read_directory_tree", R"({"rootPath":7})");
    EXPECT_EQ(rejected.exit_code, 2);
}

TEST(FolderCreation, NamesAreTrimmedAndMustBeFree)
{
    TempFolder parent;
    parent.write("taken.md", "x");
    struct Case {
        char const* name;
        char const* message;
    };
    // Trimming includes U+3000 and happens before the check for a free name, so ` taken.md `
    // collides as well. The entry in the way is a file: anything with that name blocks it, not
    // only a folder.
    Case const cases[] = {
        { " \t\u3000", "文件夹名称不能为空" },
        { "", "文件夹名称不能为空" },
        { "taken.md", "同名文件夹已存在" },
        { " taken.md ", "同名文件夹已存在" },
    };
    for (auto const& c : cases) {
        // Both functions can share one parent, because a refused call must leave nothing behind
        // that would affect the next.
        auto as_root = create_root_folder(parent.path(), c.name);
        auto as_child = create_child_folder(parent.path(), c.name);
        ASSERT_FALSE(as_root.ok() || as_child.ok()) << c.name;
        EXPECT_EQ(as_root.error().message, c.message);
        EXPECT_EQ(as_child.error().message, c.message);
    }
    // A check that follows links would find nothing behind this one and call the name free, but
    // the link itself occupies it.
    ASSERT_EQ(symlink("nowhere", parent.child("dangling").c_str()), 0);
    auto over_link = create_child_folder(parent.path(), "dangling");
    ASSERT_FALSE(over_link.ok());
    EXPECT_EQ(over_link.error().message, "同名文件夹已存在");
}

TEST(FolderCreation, ARootFolderMakesItsMissingParentsAChildFolderDoesNot)
{
    TempFolder parent;
    // Two levels, `new` and `parent`, are missing and get created; the blanks around the name are
    // dropped.
    auto root = create_root_folder(parent.child("new/parent"), "  工作区 ");
    ASSERT_TRUE(root.ok()) << root.error().message;
    std::string const made = parent.child("new/parent/工作区");
    EXPECT_EQ(root->id, made);
    EXPECT_EQ(root->path, made);
    EXPECT_EQ(root->name, "工作区");
    EXPECT_EQ(root->order, 0);
    EXPECT_TRUE(root->last_opened_at.has_value());
    EXPECT_FALSE(root->tree.has_value());
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // Here the missing parent is an error carrying the system's text, and the check below makes
    // sure it was not created on the way.
    auto child = create_child_folder(parent.child("missing"), "x");
    ASSERT_FALSE(child.ok());
    EXPECT_EQ(child.error().message, "No such file or directory (os error 2)");
    EXPECT_FALSE(exists(parent.child("missing")));
}

TEST(FolderCreation, AChildFolderAnswersAnEmptyDirectoryNodeThroughTheBridge)
{
    TempFolder parent;
    auto answer = quillora_call("create_child_folder", arguments({ { "parentPath", parent.path() }, { "folderName", "新" } }));
    ASSERT_EQ(answer.exit_code, 0) << answer.err;
    std::string const made = parent.child("新");
    MetadataTimes const times = metadata_times(made);
    // Compared as a whole, so key order and explicit nulls count too. The new folder has `[]` as
    // children rather than null, and its times can be read afterwards because nothing has touched
    // it since.
    EXPECT_EQ(answer.out, R"({"id":")" + made + R"(","name":"新","path":")" + made
            + R"(","kind":"directory","extension":null,"children":[],"updatedAt":")" + *times.updated + R"(","createdAt":")"
            + *times.created + R"(","size":null,"pinned":null})" + "\n");

    auto again = quillora_call("create_child_folder", arguments({ { "parentPath", parent.path() }, { "folderName", "新" } }));
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.err, "同名文件夹已存在\n");
}
