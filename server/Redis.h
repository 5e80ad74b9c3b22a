// Redis through hiredis: one connection per thread and node. Given several nodes it follows a
// cluster's MOVED and ASK answers, so one server or a cluster serve alike; every key is used on
// its own, never two in one command, so no key pair has to share a slot.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace srv {

struct RedisReply {
    enum Kind { Nil, Integer, String, Array, Status } kind = Nil;
    long long integer = 0;
    std::string str;
    std::vector<RedisReply> items;
};

class Redis {
public:
    // "host:port" each; the password, when one is set, for AUTH (never logged).
    Redis(std::vector<std::string> nodes, std::string password);
    ~Redis();
    // Throws StoreError when no node answers or Redis refuses the command.
    RedisReply Command(const std::vector<std::string>& args);
    const std::vector<std::string>& nodes() const { return nodes_; }

private:
    struct Links;
    Links& links();
    std::vector<std::string> nodes_;
    std::string password_;
    std::uint64_t id_;
};

}  // namespace srv
