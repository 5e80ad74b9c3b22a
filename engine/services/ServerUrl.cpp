/*
 * Decides whether an address may serve as the services server and gives it back in one normal
 * form. CheckServerUrl cuts the text into scheme, host, port and path, tests each in turn and ends
 * at the first fault with one line in why. The character helpers are allow-lists, so a query, a
 * fragment or a user name before the host is refused without a rule of its own.
 */
#include "engine/services/ServerUrl.h"

#include <cctype>

#include "engine/core/LogText.h"

namespace eng {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool PathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> CheckServerUrl(const std::string& url, std::string& why) {
    const std::string shown = QuoteLogText(url, 80);
    auto refuse = [&](const std::string& what) {
        why = "services server " + shown + ": " + what;
        return std::nullopt;
    };
    std::string lower = Lower(url);
    bool https = lower.starts_with("https://");
    if (!https && !lower.starts_with("http://")) return refuse("give an http:// or https:// address");
    std::string rest = lower.substr(https ? 8 : 7);
    std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    // Keep the path's own case: only scheme and host are case-blind.
    if (slash != std::string::npos) path = url.substr(url.size() - path.size());

    std::string host = authority, port;
    // Brackets are handled first because the address inside them holds colons, which the plain
    // branch would take for the start of a port.
    if (authority.starts_with("[")) {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) return refuse("the host is not closed with ]");
        host = authority.substr(0, close + 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty() && after[0] != ':') return refuse("the host is not a host name");
        if (!after.empty()) port = after.substr(1);
        if (host != "[::1]") return refuse("only [::1] is taken as an address in brackets");
    } else {
        std::size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return refuse("the port is empty");
        }
        if (host.empty()) return refuse("no host");
        for (char c : host)
            if (!HostChar(c)) return refuse("the host is not a host name");
    }
    // The ends_with test is for "[::1]:", which arrives here with an empty port; the plain branch
    // has already refused that case.
    if (!port.empty() || authority.ends_with(":")) {
        if (port.empty() || port.size() > 5) return refuse("the port is not a number from 1 to 65535");
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return refuse("the port is not a number from 1 to 65535");
        // At most five digits get this far, so stoi cannot overflow; 99999 passes the length test
        // and fails the range test.
        int n = std::stoi(port);
        if (n < 1 || n > 65535) return refuse("the port is not a number from 1 to 65535");
    }
    for (char c : path)
        if (!PathChar(c)) return refuse("the path holds characters a server address does not need");
    bool loopback = host == "localhost" || host == "[::1]" || host.starts_with("127.");
    // A host name can start with "127." too, so loopback also needs digits throughout and exactly
    // three dots.
    if (host.starts_with("127.")) {
        int dots = 0;
        for (char c : host) {
            if (c == '.') ++dots;
            else if (!std::isdigit(static_cast<unsigned char>(c))) loopback = false;
        }
        loopback = loopback && dots == 3;
    }
    if (!https && !loopback) return refuse("plain http is only for this machine (127.0.0.1, localhost); use https");
    while (path.ends_with("/")) path.pop_back();
    return std::string(https ? "https://" : "http://") + authority + path;
}

}  // namespace eng
