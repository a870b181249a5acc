#pragma once

#include "utils/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// What the guard looks at in one request; absent headers are nullopt.
struct RequestFacts {
    std::string_view method;
    std::optional<std::string_view> host;
    std::optional<std::string_view> origin;
    std::optional<std::string_view> media_type;
    std::optional<std::string_view> cookies;
    std::optional<std::string_view> query_token;
};

enum class Access {
    Allowed,
    // The launch token was presented: answer with the session cookie and a redirect to "/".
    TokenExchange,
    Refused,
};

// Who may talk to `quillora serve`: only a page that was opened with this launch's token,
// addressed by its loopback name (no DNS rebinding), from its own origin. Every request,
// the page itself included, needs the session: no session, no bytes. The page is not
// secret, but one rule is easier to keep right than two.
class AccessGuard {
public:
    // A fresh 128-bit token from the kernel's random source.
    static Result<AccessGuard> create();

    // Known once the listening socket is bound.
    void set_port(unsigned port) { m_port = port; }

    Access check(RequestFacts const& request) const;

    // The address to hand to the browser; it carries the token, so it is printed once and
    // never logged.
    std::string launch_address() const;
    std::string session_cookie() const;

private:
    explicit AccessGuard(std::string token) : m_token(std::move(token)) { }

    bool host_allowed(std::string_view host) const;
    bool has_session(std::string_view cookies) const;
    std::string cookie_name() const;

    std::string m_token;
    unsigned m_port { 0 };
};

}
