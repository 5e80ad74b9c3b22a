/*
 * Runs each command on the calling thread's own connection to a node and moves on to further nodes
 * until one gives a usable answer. Command lists the nodes to try with the last one that answered
 * in front, connects and signs in where no usable connection exists, and converts the reply into a
 * RedisReply that owns its data. A lost connection leads to the next node, a redirect puts its
 * target next in the list, and other errors end in StoreError. Threads share just the nodes, the
 * password and the id, which do not change after construction, so no lock is taken.
 */
#include "server/Redis.h"

#include <hiredis/hiredis.h>

#include <atomic>
#include <map>

#include "server/Postgres.h"

namespace srv {

namespace {

std::atomic<std::uint64_t> nextId{1};

RedisReply Convert(const redisReply* r) {
    RedisReply out;
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            out.kind = RedisReply::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            out.kind = r->type == REDIS_REPLY_STRING ? RedisReply::String : RedisReply::Status;
            // Copied by length, since a reply may hold zero bytes, and the copy outlives
            // freeReplyObject.
            out.str.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.kind = RedisReply::Array;
            for (size_t i = 0; i < r->elements; ++i) out.items.push_back(Convert(r->element[i]));
            break;
        // A nil reply and any type not listed above leave kind at Nil.
        default:
            break;
    }
    return out;
}

struct Ctx {
    redisContext* c = nullptr;
    ~Ctx() {
        if (c) redisFree(c);
    }
};

}  // namespace

struct Redis::Links {
    std::map<std::string, std::unique_ptr<Ctx>> byNode;
    std::string last;  // the node that answered last: most commands go there again
};

Redis::Redis(std::vector<std::string> nodes, std::string password)
    : nodes_(std::move(nodes)), password_(std::move(password)), id_(nextId++) {
    if (nodes_.empty()) throw StoreError("redis: no address given");
    // Connects at once, so a wrong address or password fails at construction and not on the first
    // request.
    Command({"PING"});
}

Redis::~Redis() = default;

Redis::Links& Redis::links() {
    // Per thread and per Redis object: hiredis contexts are not shared between threads.
    thread_local std::map<std::uint64_t, std::unique_ptr<Links>> all;
    // Keyed by id and not by address: ids are not reused, so a new Redis object placed where a
    // destroyed one stood cannot pick up its links.
    auto& l = all[id_];
    if (!l) l = std::make_unique<Links>();
    return *l;
}

RedisReply Redis::Command(const std::vector<std::string>& args) {
    Links& l = links();
    // These pointers lead into args, which outlives the call. With the lengths beside them, an
    // argument may hold spaces or zero bytes and needs no quoting.
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    std::vector<std::string> order;
    if (!l.last.empty()) order.push_back(l.last);
    for (const auto& n : nodes_) order.push_back(n);
    std::string lastProblem = "no node answered";
    bool asking = false;
    // The cap of 16 tries ends a chain of redirects, as each one makes the list longer.
    for (size_t i = 0; i < order.size() && i < 16; ++i) {
        const std::string node = order[i];
        auto& ctx = l.byNode[node];
        // hiredis cannot use a context again once err is set, so such a connection is replaced by
        // a new one.
        if (!ctx || !ctx->c || ctx->c->err) {
            ctx = std::make_unique<Ctx>();
            const auto colon = node.rfind(':');
            const std::string host = node.substr(0, colon);
            const int port = colon == std::string::npos ? 6379 : std::atoi(node.c_str() + colon + 1);
            timeval tv{2, 0};
            ctx->c = redisConnectWithTimeout(host.c_str(), port, tv);
            if (!ctx->c || ctx->c->err) {
                lastProblem = node + ": " + (ctx->c ? ctx->c->errstr : "cannot connect");
                ctx.reset();
                continue;
            }
            redisSetTimeout(ctx->c, tv);
            if (!password_.empty()) {
                auto* r = static_cast<redisReply*>(redisCommand(ctx->c, "AUTH %b", password_.data(), password_.size()));
                const bool ok = r && r->type != REDIS_REPLY_ERROR;
                if (r) freeReplyObject(r);
                if (!ok) throw StoreError("redis: " + node + " refused the password");
            }
        }
        // A node taking over a slot serves its keys just for the command that follows ASKING on
        // the same connection, so nothing may come between the two.
        if (asking) {
            if (auto* r = static_cast<redisReply*>(redisCommand(ctx->c, "ASKING"))) freeReplyObject(r);
            asking = false;
        }
        auto* r = static_cast<redisReply*>(
            redisCommandArgv(ctx->c, static_cast<int>(argv.size()), argv.data(), lens.data()));
        if (!r) {
            lastProblem = node + ": " + ctx->c->errstr;
            ctx.reset();
            if (l.last == node) l.last.clear();
            continue;
        }
        if (r->type == REDIS_REPLY_ERROR) {
            const std::string err(r->str, r->len);
            freeReplyObject(r);
            // "MOVED 3999 127.0.0.1:6381": the key lives on that node.
            const bool moved = err.rfind("MOVED ", 0) == 0, ask = err.rfind("ASK ", 0) == 0;
            if (moved || ask) {
                const std::string target = err.substr(err.rfind(' ') + 1);
                // The target goes straight after the current entry, so the next turn of the loop
                // tries it before the remaining nodes.
                order.insert(order.begin() + static_cast<long>(i) + 1, target);
                asking = ask;
                if (moved) l.last = target;
                continue;
            }
            throw StoreError("redis: " + err);
        }
        RedisReply out = Convert(r);
        freeReplyObject(r);
        if (!asking) l.last = node;
        return out;
    }
    throw StoreError("redis: " + lastProblem);
}

}  // namespace srv
