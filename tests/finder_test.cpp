/*
 * Checks which links may be opened, and that links and folders end up at the right program. The
 * link rule is called directly, while the remaining tests run the command with an environment that
 * confines desktop lookups to a temporary folder. A small script there plays the default
 * application and writes its arguments to a file, which the tests then poll. A second fixture adds
 * a private session bus, where the test's own thread plays the file manager while another thread
 * waits for the command.
 */
#include "commands/finder.h"
#include "support/process.h"
#include "support/temp_folder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quillora;
using namespace quillora::testing;

TEST(OpenExternalUrl, AcceptsOnlyWebAndMailLinksWhateverTheirCase)
{
    struct Case {
        char const* url;
        bool accepted;
    };
    // The accepted rows show that blanks around the link are ignored, U+3000 included, and that
    // `mailto:` needs nothing after the colon. The web schemes need both slashes, so `https:/x`
    // fails, and `mailto` without its colon is no link.
    Case const cases[] = {
        { "https://example.com", true },
        { "HTTPS://EXAMPLE.COM", true },
        { "http://a", true },
        { "mailto:", true },
        { "MailTo:someone@example.com", true },
        { "   https://example.com  ", true },
        { "\u3000https://example.com", true },
        { "ftp://example.com", false },
        { "file:///etc/passwd", false },
        { "example.com", false },
        { "https:/x", false },
        { "mailto", false },
        { "", false },
        { "   ", false },
        { "javascript:alert(1)", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_openable_url(c.url), c.accepted) << c.url;

    // The opener applies the same rule as the predicate and answers with this text, which the
    // command line later prints on its error stream.
    auto refused = open_external_url("ftp://example.com");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "只允许打开 http、https 或 mailto 链接");
}

namespace {

// A desktop of our own: a default application for web links, mail links and folders that
// writes what it was given to a file, and no session bus unless a test brings one.
class Desktop : public ::testing::Test {
protected:
    TempFolder home;
    // Built from `home`, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::string const received = home.child("received");

    void SetUp() override
    {
        // Stands in for the system-wide data and configuration folders, so applications installed
        // on the machine running the tests are not found.
        home.make_folder("empty");
        // The script writes to a `.part` file and renames it, so whoever sees `received` sees it
        // complete. `printf` repeats its format for each argument, giving one line per argument; a
        // link with a space that got split would show up as two lines.
        std::string const handler = home.write("handler.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + received + ".part' && mv '"
                + received + ".part' '" + received + "'\n");
        chmod(handler.c_str(), 0755);
        home.write("data/applications/quillora-test-handler.desktop",
            "[Desktop Entry]\nType=Application\nName=Handler\nExec=" + handler
                + " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;inode/directory;\n");
    }

    // Kept out of SetUp so that a test can also run on a desktop with no default application
    // chosen.
    void install_as_default()
    {
        home.write("config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/https=quillora-test-handler.desktop\n"
            "x-scheme-handler/mailto=quillora-test-handler.desktop\ninode/directory=quillora-test-handler.desktop\n");
    }

    // With no `bus` given, the address names a socket that does not exist. The command then fails
    // to connect instead of reaching the real session bus of whoever runs the tests.
    std::vector<std::string> env(std::string const& bus = {}) const
    {
        return { "XDG_DATA_HOME=" + home.child("data"), "XDG_DATA_DIRS=" + home.child("empty"),
            "XDG_CONFIG_HOME=" + home.child("config"), "XDG_CONFIG_DIRS=" + home.child("empty"),
            "DBUS_SESSION_BUS_ADDRESS=" + (bus.empty() ? "unix:path=" + home.child("no-bus") : bus) };
    }

    // The handler runs after the command has answered; wait for it, up to a deadline.
    std::string handed_over()
    {
        // A steady clock keeps the 20 second limit right even if the wall clock is changed
        // meanwhile.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!exists(received) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A timeout gives a text that no handler run produces, so the comparison in the test fails
        // readably.
        return exists(received) ? read_bytes(received) : "(nothing)";
    }
};

}

TEST_F(Desktop, LinksGoToTheDefaultApplicationExactlyAsReceived)
{
    install_as_default();
    // Upper case scheme, mixed case host and a raw space: any normalising or escaping on the way
    // would change the line the handler writes.
    auto opened = quillora_call("open_external_url", R"({"url":"HTTPS://Example.com/a b?q=1"})", env());
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_EQ(opened.out, "null\n");
    EXPECT_EQ(handed_over(), "HTTPS://Example.com/a b?q=1\n");
}

TEST_F(Desktop, TheBareMailSchemeIsHandedOn)
{
    install_as_default();
    EXPECT_EQ(quillora_call("open_external_url", R"({"url":"mailto:"})", env()).out, "null\n");
    EXPECT_EQ(handed_over(), "mailto:\n");
}

TEST_F(Desktop, NoApplicationForALinkIsNotAnError)
{
    // No default was installed, yet the command succeeds; only a link of a refused kind, as below,
    // ends with exit code 1.
    auto opened = quillora_call("open_external_url", R"({"url":"https://example.com"})", env());
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_EQ(opened.out, "null\n");
    auto refused = quillora_call("open_external_url", R"({"url":"ftp://example.com"})", env());
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "只允许打开 http、https 或 mailto 链接\n");
}

TEST_F(Desktop, WithoutAFileManagerTheFolderOpensInItsDefaultApplication)
{
    install_as_default();
    std::string const note = home.write("notes/today.md", "x");
    // `env()` leads to a dead bus, so no file manager can be asked and the default application for
    // folders has to serve.
    auto revealed = quillora_call("reveal_in_finder", R"({"path":")" + note + R"("})", env());
    EXPECT_EQ(revealed.exit_code, 0) << revealed.err;
    EXPECT_EQ(revealed.out, "null\n");
    EXPECT_EQ(handed_over(), home.child("notes") + "\n");
}

TEST_F(Desktop, RevealingAMissingPathAnswersNull)
{
    install_as_default();
    auto revealed = quillora_call("reveal_in_finder", R"({"path":")" + home.child("gone") + R"("})", env());
    EXPECT_EQ(revealed.exit_code, 0) << revealed.err;
    EXPECT_EQ(revealed.out, "null\n");
}

namespace {

// GDBus checks incoming calls against these signatures, a list of strings and one string, before
// the handler runs. A call with other arguments gets an error reply and is never recorded.
constexpr char const file_manager_xml[] = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
  </interface>
</node>)";

// A private session bus with a file manager on it that records what it is asked to show.
class FileManagerOnBus : public Desktop {
protected:
    GTestDBus* bus { nullptr };
    GDBusConnection* connection { nullptr };
    // Filled by the bus handler, which runs on the test's thread inside `reveal`, so it needs no
    // lock.
    std::vector<std::string> calls;

    void SetUp() override
    {
        Desktop::SetUp();
        bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus);
        // The message bus flag makes the connection introduce itself to the daemon and receive a
        // unique name; without that it could not request a well-known name later.
        connection = g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(bus),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        ASSERT_NE(connection, nullptr);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion stopped SetUp, so the connection may
        // still be null here. It is released before the daemon it talks to is stopped.
        if (connection)
            g_object_unref(connection);
        g_test_dbus_down(bus);
        g_object_unref(bus);
    }

    void serve_file_manager()
    {
        // The lambda captures nothing, as it must to become a C function pointer; the fixture
        // arrives through the user data given at registration.
        static GDBusInterfaceVTable const vtable { [](GDBusConnection*, char const*, char const*, char const*, char const* method,
                                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
            g_autofree char* text = g_variant_print(parameters, FALSE);
            static_cast<FileManagerOnBus*>(self)->calls.push_back(std::string(method) + text);
            // Both methods return nothing, but the caller still waits for a reply, and this sends
            // an empty one.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }, nullptr, nullptr, {} };
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(file_manager_xml, nullptr);
        // The object is exported before the name is requested, so a caller that finds the name
        // also finds something to answer it. Registration keeps its own reference to the
        // interface, which is why the node can be released next.
        g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(owned, nullptr);
        g_variant_unref(owned);
    }

    // Runs the command while this thread answers the bus.
    ProcessOutput reveal(std::string const& path)
    {
        ProcessOutput output;
        std::atomic<bool> done { false };
        // The command blocks until it ends, and during that time it may call the file manager
        // served by this very thread. Running it here would leave that call unanswered, hence the
        // second thread.
        std::thread caller([&] {
            output = quillora_call("reveal_in_finder", R"({"path":")" + path + R"("})", env(g_test_dbus_get_bus_address(bus)));
            done = true;
            g_main_context_wakeup(nullptr);
        });
        // Each iteration sleeps until there is something to do. The caller sets `done` before
        // waking the context, so the woken loop sees it and ends; without the wakeup it could
        // sleep on after the last bus message.
        while (!done)
            g_main_context_iteration(nullptr, TRUE);
        // After the join `output` is complete, and the thread no longer uses the locals it
        // captured by reference.
        caller.join();
        return output;
    }
};

}

TEST_F(FileManagerOnBus, AFileIsSelectedInItsFolderAndAFolderIsOpened)
{
    serve_file_manager();
    std::string const note = home.write("notes/today.md", "x");
    EXPECT_EQ(reveal(note).out, "null\n");
    EXPECT_EQ(reveal(home.child("notes")).out, "null\n");
    // A path that does not exist is not a file, so it is passed to the file manager as a folder.
    EXPECT_EQ(reveal(home.child("gone")).out, "null\n");
    // Fatal on purpose: the lines below index three records.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "ShowItems(['file://" + note + "'], '')");
    EXPECT_EQ(calls[1], "ShowFolders(['file://" + home.child("notes") + "'], '')");
    EXPECT_EQ(calls[2], "ShowFolders(['file://" + home.child("gone") + "'], '')");
    EXPECT_FALSE(exists(received));
}

// The bus runs but nobody owns the file manager's name, unlike the tests above where the
// connection itself fails. Both ways lead to the default application.
TEST_F(FileManagerOnBus, ABusWithoutAFileManagerFallsBackToTheFolderApplication)
{
    install_as_default();
    auto revealed = reveal(home.child("empty"));
    EXPECT_EQ(revealed.out, "null\n") << revealed.err;
    EXPECT_EQ(handed_over(), home.child("empty") + "\n");
}
