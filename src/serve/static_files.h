#pragma once

#include "utils/result.h"

#include <libsoup/soup.h>

#include <string>
#include <string_view>

namespace quillora {

// The embedded front end over HTTP. Files go out gzip-compressed as stored when the browser
// accepts it. index.html is the exception: it gets the bridge script (served beside it) loaded
// first, so the page finds window.quilloraHost before its own modules run, and it carries the
// page's content security policy as a header.
class StaticFiles {
public:
    static Result<StaticFiles> create();

    // Answers a GET or HEAD of `path`; false when there is no such file.
    bool serve(SoupServerMessage* message, std::string_view path) const;

private:
    StaticFiles(std::string index_html, std::string policy)
        : m_index_html(std::move(index_html))
        , m_policy(std::move(policy))
    {
    }

    std::string m_index_html;
    std::string m_policy;
};

}
