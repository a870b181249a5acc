#include "serve/access_guard.h"

#include "utils/random.h"
#include "utils/text.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillora {

namespace {

Result<std::string> random_token()
{
    auto const bytes = TRY(random_128_bits());
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (std::uint8_t byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xF];
    }
    return token;
}

// Takes as long for a near miss as for a wild guess.
bool same_secret(std::string_view given, std::string_view secret)
{
    if (given.size() != secret.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}

Result<AccessGuard> AccessGuard::create() { return AccessGuard(TRY(random_token())); }

bool AccessGuard::host_allowed(std::string_view host) const
{
    std::string const port = ":" + std::to_string(m_port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

// Named after the port: cookies are shared by every port of a host, and two servers must
// not overwrite each other's session.
std::string AccessGuard::cookie_name() const { return "quillora-session-" + std::to_string(m_port); }

bool AccessGuard::has_session(std::string_view cookies) const
{
    std::string const name = cookie_name();
    bool found = false;
    while (!cookies.empty()) {
        std::size_t end = cookies.find(';');
        std::string_view pair = trim_unicode_whitespace(cookies.substr(0, end));
        cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
        std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            found |= same_secret(pair.substr(equals + 1), m_token);
    }
    return found;
}

Access AccessGuard::check(RequestFacts const& request) const
{
    if (!request.host || !host_allowed(*request.host))
        return Access::Refused;
    // Browsers name the calling page's origin on cross-origin requests and on every POST. It is
    // checked whatever the method: our own page never sends a foreign one.
    if (request.origin && *request.origin != "http://" + std::string(*request.host))
        return Access::Refused;
    // A JSON body cannot be sent cross-origin without a preflight, which is refused above.
    if (request.method == "POST" && !(request.media_type && equals_ignoring_ascii_case(*request.media_type, "application/json")))
        return Access::Refused;
    if (request.query_token) {
        bool const exchange = request.method == "GET" && same_secret(*request.query_token, m_token);
        return exchange ? Access::TokenExchange : Access::Refused;
    }
    return request.cookies && has_session(*request.cookies) ? Access::Allowed : Access::Refused;
}

std::string AccessGuard::launch_address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_token;
}

std::string AccessGuard::session_cookie() const
{
    return cookie_name() + "=" + m_token + "; Path=/; HttpOnly; SameSite=Strict";
}

}
