// Which services servers the game talks to: https anywhere, plain http only on this machine
// (a test or a server started by scripts/server.sh), where nobody on the way can read a secret.
#pragma once
#include <optional>
#include <string>

namespace eng {

// The address without a trailing "/", or nullopt with why set to what is wrong (one line,
// naming the address).
std::optional<std::string> CheckServerUrl(const std::string& url, std::string& why);

}  // namespace eng
