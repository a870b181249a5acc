// The page gets an image only from inside a workspace root, by its real place, and only a file
// named as an image.
#include "commands/config.h"
#include "commands/workspace_images.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using namespace quillora;
using namespace quillora::testing;

namespace {

// Only the opening bytes are those of a PNG, so the tests hold as long as opening an image does
// not decode it. There is no zero byte inside, so std::string(png_bytes) takes in the whole text.
constexpr char const png_bytes[] = "\x89PNG\r\n\x1a\n-not-really";

class WorkspaceImages : public ::testing::Test {
protected:
    TempFolder scratch;
    // Built from scratch, which therefore has to be declared above. The fixture's "notes/..."
    // paths and the tests' root + "/..." name the same files.
    std::string const root = scratch.make_folder("notes");
    std::string const outside = scratch.make_folder("outside");

    void SetUp() override
    {
        scratch.write("notes/img/arch.png", png_bytes);
        scratch.write("notes/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>");
        scratch.write("notes/plan.md", "# plan");
        scratch.write("outside/secret.png", png_bytes);
        scratch.write("outside/key.txt", "secret");
        link(outside + "/secret.png", root + "/escape.png");
        link(outside, root + "/outside-folder");
        // The link has an image's name but its target has not, so a check of the requested name
        // alone would accept it. The next link is the counterpart: image to image, inside the
        // root, and served.
        link(root + "/plan.md", root + "/plan.png");
        link(root + "/img/arch.png", root + "/alias.png");
        std::filesystem::create_directory(root + "/folder.png");
    }

    static void link(std::string const& target, std::string const& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at; }
};

}

TEST_F(WorkspaceImages, ServesImagesInsideARootWithTheirType)
{
    struct Case {
        std::string path;
        std::string type;
    };
    Case const cases[] = {
        { root + "/img/arch.png", "image/png" },
        { root + "/img/../img/arch.png", "image/png" },
        { root + "/alias.png", "image/png" },
        { root + "/logo.svg", "image/svg+xml" },
    };
    for (auto const& [path, type] : cases) {
        // Opening decides on place and type, and reading then takes the opened image rather than
        // the path.
        auto image = open_workspace_image(path, { root });
        ASSERT_TRUE(image.ok()) << path << ": " << image.error().message;
        EXPECT_EQ(image->content_type, type) << path;
        // The logo is compared with the file on disk and the others with png_bytes, so the content
        // has to arrive unaltered.
        EXPECT_EQ(*read_workspace_image(*image), path.ends_with(".svg") ? read_bytes(root + "/logo.svg") : std::string(png_bytes)) << path;
    }
}

TEST_F(WorkspaceImages, RefusesWhatIsNotAnImageInsideARoot)
{
    std::string const refused[] = {
        outside + "/secret.png",              // outside every root
        root + "/../outside/secret.png",      // climbs out
        root + "/escape.png",                 // a link inside that leads out
        root + "/outside-folder/secret.png",  // a linked folder that leads out
        root + "/plan.md",                    // not an image
        root + "/plan.png",                   // named as one, but a note underneath
        root + "/outside-folder/key.txt",
        root + "/folder.png",                 // a folder
        root + "/missing.png",
        "notes/img/arch.png",                 // relative: no place of its own
        "",
    };
    for (auto const& path : refused)
        EXPECT_FALSE(open_workspace_image(path, { root }).ok()) << path;
    // With no roots at all nothing is inside one, so even a file that was served before is
    // refused.
    EXPECT_FALSE(open_workspace_image(root + "/img/arch.png", {}).ok());
    // A root whose own name is a link counts by its real place.
    link(root, scratch.child("root-link"));
    // The image is asked for by its real path while the root is given as a link, so both sides
    // have to be resolved before they are compared.
    EXPECT_TRUE(open_workspace_image(root + "/img/arch.png", { scratch.child("root-link") }).ok());
    EXPECT_FALSE(open_workspace_image(outside + "/secret.png", { scratch.child("root-link") }).ok());
}

TEST_F(WorkspaceImages, RefusesAnImageLargerThanAnyNoteNeeds)
{
    std::string const huge = root + "/huge.png";
    scratch.write("notes/huge.png", "");
    // truncate does not create a file, hence the empty write before it. It then grows the file to
    // one byte over the limit without writing that much data.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(max_workspace_image_bytes + 1)), 0);
    EXPECT_FALSE(open_workspace_image(huge, { root }).ok());
}

TEST_F(WorkspaceImages, TakesTheRootsFromTheSettingsFile)
{
    // Points the settings at a folder of this test, so the roots in the user's own settings play
    // no part. Nothing has been saved there yet, so the first call finds no root and refuses.
    ScopedEnv config_home { "XDG_CONFIG_HOME", scratch.child("config") };
    EXPECT_FALSE(open_workspace_image(root + "/img/arch.png").ok());
    AppConfig config;
    config.root_folders.push_back({ .id = root, .name = "notes", .path = root });
    ASSERT_TRUE(save_app_config(config).ok());
    // The same call now succeeds in the same process, so the roots of the earlier call must not be
    // kept.
    EXPECT_TRUE(open_workspace_image(root + "/img/arch.png").ok());
    EXPECT_FALSE(open_workspace_image(outside + "/secret.png").ok());
}
