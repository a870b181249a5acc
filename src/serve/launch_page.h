#pragma once

#include "utils/result.h"

#include <memory>
#include <string>

namespace quillora {

// What `--open` hands to the browser instead of the address: a page that only this user can
// read (mode 0600, in $XDG_RUNTIME_DIR or a private temporary folder) and that forwards to
// the address. A browser's command line can be read by every user of the machine; the token
// must not be on it. The page is removed when the object goes, as the server stops.
class LaunchPage {
public:
    static Result<std::unique_ptr<LaunchPage>> create(std::string const& address);
    ~LaunchPage();
    LaunchPage(LaunchPage const&) = delete;
    LaunchPage& operator=(LaunchPage const&) = delete;

    // file:// URI of the page.
    std::string uri() const;

private:
    LaunchPage(std::string path, std::string made_folder) : m_path(std::move(path)), m_made_folder(std::move(made_folder)) { }

    std::string m_path;
    // The private folder made to hold the page, removed with it; empty when none was made.
    std::string m_made_folder;
};

}
