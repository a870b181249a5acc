/*
 * Checks how the application's settings are loaded and saved, down to exact bytes, error texts and
 * file modes. Each test gets its own temporary config folder, puts a settings file there or lets a
 * save create it, then runs the load or save and looks at both the answer and the disk. Some tests
 * run the commands through quillora_call and compare exit code and output; others call
 * load_app_config and save_app_config in the test process, where the error or the AppConfig can be
 * handled directly. Both routes are pointed at the same folder through XDG_CONFIG_HOME.
 */
#include "commands/config.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

using namespace quillora;
using namespace quillora::testing;

namespace {

// Compared as a whole string, so key order and the lack of spaces count too. A field added to the
// settings, or moved, has to be changed here and in the pretty text of the save test. Only
// rootFolders defaults to an empty list; the other keys are written out as null rather than left
// out.
constexpr char const defaults_json[] = R"({"rootFolders":[],"selectedRootFolderId":null,"selectedFolderPath":null,)"
                                       R"("selectedFilePath":null,"pinnedFilePaths":null,"layoutDensity":null,)"
                                       R"("customEditorLayout":null,"editorTheme":null,"sidebarCollapsed":null,)"
                                       R"("lastWorkspaceState":null,"treeExpansion":null,"paneWidths":null})";

// Member order matters: config_home and file are both built from home, so home has to be declared
// first. Being destroyed in reverse, the environment override ends before the folder object goes.
class SettingsFile : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv config_home { "XDG_CONFIG_HOME", home.child("config") };
    std::string const file = home.child("config/com.velmo.quillora/quillora-config.json");

    // Hands quillora_call the same value that config_home sets for direct calls, so a file written
    // by one route is found by the other.
    std::vector<std::string> env() const { return { "XDG_CONFIG_HOME=" + home.child("config") }; }
};

}

TEST_F(SettingsFile, FirstLoadMakesTheFolderAndAnswersDefaultsWithoutWriting)
{
    auto loaded = quillora_call("load_app_config", "{}", env());
    EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
    EXPECT_EQ(loaded.out, std::string(defaults_json) + "\n");
    EXPECT_TRUE(exists(home.child("config/com.velmo.quillora")));
    // A load may create the folder but not the file: defaults stay an answer in memory until
    // something is saved.
    EXPECT_FALSE(exists(file));
}

TEST_F(SettingsFile, SaveWritesThePrettyFormatAndLoadRoundTrips)
{
    // Mixes what must survive with what must not. The keys "extra" and "unknown" belong to no
    // known field and are dropped, while customEditorLayout and lastWorkspaceState take free-form
    // JSON and come back as given.
    std::string const config = R"({"config":{"rootFolders":[{"id":"/n","name":"笔记","path":"/n","order":0,"extra":1,)"
                               R"("tree":[{"id":"/n/a.md","name":"a.md","path":"/n/a.md","kind":"file"}]}],)"
                               R"("customEditorLayout":[1,{"b":2,"a":"é/\u0001"}],"lastWorkspaceState":7,"unknown":true,)"
                               R"("pinnedFilePaths":[]}})";
    auto saved = quillora_call("save_app_config", config, env());
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.out, "null\n");

    // Known fields absent from the input appear as null, yet the empty pinnedFilePaths stays []
    // and does not turn into null. Inside the free-form layout "b" still precedes "a", so keys are
    // not sorted; é and the slash are written raw, and only the control character is escaped. The
    // text ends at the brace, with no newline.
    std::string const expected = "{\n"
                                 "  \"rootFolders\": [\n"
                                 "    {\n"
                                 "      \"id\": \"/n\",\n"
                                 "      \"name\": \"笔记\",\n"
                                 "      \"path\": \"/n\",\n"
                                 "      \"order\": 0,\n"
                                 "      \"pinned\": null,\n"
                                 "      \"hidden\": null,\n"
                                 "      \"lastOpenedAt\": null,\n"
                                 "      \"tree\": [\n"
                                 "        {\n"
                                 "          \"id\": \"/n/a.md\",\n"
                                 "          \"name\": \"a.md\",\n"
                                 "          \"path\": \"/n/a.md\",\n"
                                 "          \"kind\": \"file\",\n"
                                 "          \"extension\": null,\n"
                                 "          \"children\": null,\n"
                                 "          \"updatedAt\": null,\n"
                                 "          \"createdAt\": null,\n"
                                 "          \"size\": null,\n"
                                 "          \"pinned\": null\n"
                                 "        }\n"
                                 "      ]\n"
                                 "    }\n"
                                 "  ],\n"
                                 "  \"selectedRootFolderId\": null,\n"
                                 "  \"selectedFolderPath\": null,\n"
                                 "  \"selectedFilePath\": null,\n"
                                 "  \"pinnedFilePaths\": [],\n"
                                 "  \"layoutDensity\": null,\n"
                                 "  \"customEditorLayout\": [\n"
                                 "    1,\n"
                                 "    {\n"
                                 "      \"b\": 2,\n"
                                 "      \"a\": \"é/\\u0001\"\n"
                                 "    }\n"
                                 "  ],\n"
                                 "  \"editorTheme\": null,\n"
                                 "  \"sidebarCollapsed\": null,\n"
                                 "  \"lastWorkspaceState\": 7,\n"
                                 "  \"treeExpansion\": null,\n"
                                 "  \"paneWidths\": null\n"
                                 "}";
    EXPECT_EQ(read_bytes(file), expected);

    auto loaded = quillora_call("load_app_config", "{}", env());
    ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
    EXPECT_EQ(loaded.out.find("\"unknown\""), std::string::npos);
    // The command answers in compact form although the file is indented, so the layout is searched
    // for here without spaces.
    EXPECT_NE(loaded.out.find(R"("customEditorLayout":[1,{"b":2,"a":"é/\u0001"}])"), std::string::npos);

    // Saving what was loaded writes the same bytes again.
    auto resaved = quillora_call("save_app_config", "{\"config\":" + loaded.out + "}", env());
    ASSERT_EQ(resaved.exit_code, 0) << resaved.err;
    EXPECT_EQ(read_bytes(file), expected);
}

TEST_F(SettingsFile, DamagedFilesFailWithLineAndColumnAndStayUntouched)
{
    struct Case {
        char const* content;
        // Matched as a fragment of the message, which lets some cases leave out the column or the
        // end of the text.
        char const* expected_message;
    };
    // Read at all, it would overflow the stack of whatever walks it later.
    static std::string const nested_too_deeply = "{\"rootFolders\": [], \"customEditorLayout\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Positions count from 1. In the unclosed list the stray brace is the 18th character: 1 for
    // the opening brace, 13 for the quoted key, then colon, space and bracket make 17. For 1e400,
    // beyond the range of a double, column 15 is the number's last character, and it is refused
    // even under a top-level key the settings don't have. "File" fails because kinds are
    // case-sensitive, and "0" because a string is not taken for an integer.
    Case const cases[] = {
        { "{}", "missing field `rootFolders` at line 1 column 2" },
        { nested_too_deeply.c_str(), "recursion limit exceeded at line 1 column" },
        { "{\n  \"rootFolders\": [],\n  \"rootFolders\": []\n}", "duplicate field `rootFolders` at line 3" },
        { "{\"rootFolders\": [{\"id\":\"a\",\"name\":\"a\",\"path\":\"/a\",\"order\":\"0\"}]}", "expected i32 at line 1 column" },
        { "{\"rootFolders\": [{\"id\":\"a\",\"name\":\"a\",\"path\":\"/a\",\"order\":0,\"tree\":[{\"id\":\"x\",\"name\":\"x\",\"path\":\"x\",\"kind\":\"File\"}]}]}",
            "unknown variant `File`, expected `file` or `directory` at line 1" },
        { "not json", "parse error at line 1, column 2" },
        { "{\"rootFolders\": [}", "parse error at line 1, column 18" },
        { "{\"rootFolders\": [],\n \"order\": 1e400}", "number overflow parsing '1e400' at line 2 column 15" },
    };
    for (auto const& c : cases) {
        home.write("config/com.velmo.quillora/quillora-config.json", c.content);
        auto loaded = load_app_config();
        ASSERT_FALSE(loaded.ok()) << c.content;
        EXPECT_NE(loaded.error().message.find(c.expected_message), std::string::npos)
            << c.content << " -> " << loaded.error().message;
        // A failed load must not repair, replace or empty the file, since the user may still want
        // to mend it by hand.
        EXPECT_EQ(read_bytes(file), c.content);
    }
}

TEST_F(SettingsFile, ASaveSetsUnreadableSettingsAsideBesideThemAndNeverWritesOverThem)
{
    home.write("config/com.velmo.quillora/quillora-config.json", "{}");
    // The first save meets "{}", which lacks rootFolders and so cannot be loaded, and moves it
    // aside. The second meets the valid file the first one wrote and must leave no further copy.
    ASSERT_TRUE(save_app_config(AppConfig {}).ok());
    ASSERT_TRUE(save_app_config(AppConfig {}).ok());
    std::vector<std::string> set_aside;
    for (auto const& entry : std::filesystem::directory_iterator(home.child("config/com.velmo.quillora"))) {
        std::string const name = entry.path().filename().string();
        // Anything else in the folder is collected, so a leftover temporary file would also break
        // the count below.
        if (name != "quillora-config.json")
            set_aside.push_back(name);
    }
    // Only the unreadable version is kept, once: "quillora-config.YYYYMMDD-HHMMSS.json".
    ASSERT_EQ(set_aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(set_aside[0], std::regex(R"(quillora-config\.\d{8}-\d{6}\.json)"))) << set_aside[0];
    EXPECT_EQ(read_bytes(home.child("config/com.velmo.quillora/" + set_aside[0])), "{}");
    EXPECT_TRUE(load_app_config().ok());
}

TEST_F(SettingsFile, OnlyRootFoldersLoadsAsDefaultsAndInvalidUtf8IsRefused)
{
    // rootFolders is the one required field; with it alone, the answer equals that of a first
    // load.
    home.write("config/com.velmo.quillora/quillora-config.json", R"({"rootFolders": []})");
    auto loaded = quillora_call("load_app_config", "{}", env());
    EXPECT_EQ(loaded.out, std::string(defaults_json) + "\n");

    // The byte 0xFF occurs nowhere in valid UTF-8, so the file is refused as a whole with a
    // message that carries no line or column.
    home.write("config/com.velmo.quillora/quillora-config.json", "{\"rootFolders\": [], \"layoutDensity\": \"\xff\"}");
    auto invalid = load_app_config();
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message, "stream did not contain valid UTF-8");
}

TEST_F(SettingsFile, SaveKeepsTheFileModeAndWritesThroughASymlink)
{
    ASSERT_TRUE(save_app_config(AppConfig {}).ok());
    // Narrows the mode after the first save, so that the second has an existing file whose
    // permissions it must carry over.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    AppConfig config;
    config.layout_density = "compact";
    ASSERT_TRUE(save_app_config(config).ok());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0100600 & 07777 is 0600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A settings file kept elsewhere and linked in stays a link.
    std::string const real = home.write("dotfiles/quillora-config.json", "{\"rootFolders\":[]}");
    // symlink fails if the name is already taken, so the regular file has to go first.
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), file.c_str()), 0);
    ASSERT_TRUE(save_app_config(config).ok());
    struct stat link_info {};
    // lstat describes the link itself, whereas stat would follow it and report the regular file
    // behind it.
    ASSERT_EQ(lstat(file.c_str(), &link_info), 0);
    EXPECT_TRUE(S_ISLNK(link_info.st_mode));
    // The linked file began without layoutDensity, so finding it there shows that the save reached
    // the target.
    EXPECT_NE(read_bytes(real).find("\"layoutDensity\": \"compact\""), std::string::npos);
}

TEST_F(SettingsFile, ASettingsFolderThatCannotBeMadeFailsBothCommands)
{
    // A regular file takes the folder's name, so creating the folder fails with EEXIST, 17 on
    // Linux. Load fails as well instead of falling back to defaults, because it too needs the
    // folder to exist.
    home.write("config/com.velmo.quillora", "a file where the folder belongs");
    auto loaded = quillora_call("load_app_config", "{}", env());
    EXPECT_EQ(loaded.exit_code, 1);
    EXPECT_EQ(loaded.err, "File exists (os error 17)\n");
    auto saved = quillora_call("save_app_config", R"({"config":{"rootFolders":[]}})", env());
    EXPECT_EQ(saved.exit_code, 1);
    EXPECT_EQ(saved.err, "File exists (os error 17)\n");
}
