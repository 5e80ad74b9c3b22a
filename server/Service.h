// The services server's requests: players, scores proven by replay, leaderboards, achievements
// and analytics, kept in PostgreSQL (what must not be lost) and Redis (the boards and the rate
// counters, rebuilt from PostgreSQL). Nothing is kept in the process, so several can serve the
// same stores.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace srv {

struct Config {
    std::string host = "127.0.0.1";
    int port = 8420;
    // libpq's connection string; a password comes from PGPASSWORD or PGPASSFILE, never here.
    std::string postgres = "dbname=stackrise";
    std::vector<std::string> redis = {"127.0.0.1:6379"};
    std::string redisPassword;  // from STACKRISE_REDIS_PASSWORD
    std::filesystem::path assets;
    int threads = 8;
    int requestsPerSecond = 20;   // per player
    int newPlayersPerMinute = 5;  // per address
};

// Reads the command line and the environment; on a wrong option, prints one line and exits.
Config ParseConfig(int argc, char** argv);

class PgPool;
class Redis;

class Service {
public:
    explicit Service(const Config& config);  // connects and migrates; throws StoreError
    ~Service();
    // Registers the routes; the server then answers from several threads at once.
    void Mount(httplib::Server& http);
    // Puts every verified best back into Redis (after a wipe, or a crash between the stores).
    void RebuildBoards();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace srv
