// The services server's costs side by side: replays verified a second per scene on one core,
// then a load run on loopback (simulated players signing in, sending verified games and reading
// the board) with 1 and 4 server processes, on one Redis and on a three-node cluster.
#include <httplib.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/Replays.h"
#include "engine/core/Log.h"
#include "engine/core/Replay.h"
#include "server/Postgres.h"
#include "server/Redis.h"
#include "server/tests/StoresRig.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

using storesrig::Base64;
using storesrig::FreePort;
using storesrig::Shell;
using storesrig::Stores;

// Binds the shared autoplayer helper to this build's game binary. The result is empty when no
// replay came out, so both callers test it before decoding.
std::optional<std::string> Autoplay(const std::string& scene, const std::string& mode, int seed, const fs::path& dir) {
    return storesrig::AutoplayReplay(STACKRISE_BINARY, scene, mode, seed, dir);
}

// Forks a server, then blocks until it answers on its port, trying up to 200 times with 50 ms
// between tries. The caller owns the returned pid and has to signal and reap it. A server that
// never answers ends the whole program.
pid_t StartServer(const Stores& st, const std::string& redis, int port, const fs::path& log) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so only the child's environment changes, and the password stays out
        // of its argument list.
        setenv("STACKRISE_SERVER_POSTGRES", st.env.at("STACKRISE_SERVER_POSTGRES").c_str(), 1);
        setenv("STACKRISE_REDIS_PASSWORD", st.redisPassword.c_str(), 1);
        freopen(log.c_str(), "a", stderr);
        // A setup signs in one account per player, at most 512, so the limit of 100000 new players
        // a minute stays far out of reach.
        execl(STACKRISE_SERVER_BINARY, STACKRISE_SERVER_BINARY, "--listen", ("127.0.0.1:" + std::to_string(port)).c_str(),
              "--redis", redis.c_str(), "--assets", STACKRISE_ASSET_DIR, "--requests-per-second", "100000",
              "--new-players-per-minute", "100000", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the stdio buffers copied from the parent.
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        httplib::Client c("127.0.0.1", port);
        // Any HTTP response counts as being up, even an error status, because the result is false
        // only when no response arrived.
        if (c.Get("/")) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "server_load: a server did not start, see %s\n", log.c_str());
    std::exit(1);
}

// Takes the element at index p * n of a sorted copy, without interpolation. With 4 values and p =
// 0.5 that is index 2, the third smallest; the min keeps p = 1 inside the array. An empty list
// gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    int players = 32, readsPerPlayer = 10, gamesPerPlayer = 2;
    double verifySeconds = 1.0;
    CLI::App cli{"server_load: the services server's verification cost and a load run on loopback"};
    cli.add_option("--players", players, "simulated players, each a thread")->check(CLI::Range(1, 512));
    cli.add_option("--games", gamesPerPlayer, "verified games each player sends")->check(CLI::Range(1, 20));
    cli.add_option("--reads", readsPerPlayer, "board reads each player makes")->check(CLI::Range(0, 1000));
    cli.add_option("--verify-seconds", verifySeconds, "time spent verifying each scene's replay")
        ->check(CLI::Range(0.1, 60.0));
    CLI11_PARSE(cli, argc, argv);
    // A repeated initialisation returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) return 1;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    eng::Log::SetMinimumLevel(eng::LogLevel::Warning);

    char tmpl[] = "/tmp/stackrise-server-load.XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why tmpl is a writable array.
    if (!mkdtemp(tmpl)) return 1;
    Stores st;
    st.dir = tmpl;

    // Verification, one core: each scene's autoplayed game checked over and over.
    std::printf("%-28s %10s %12s %10s %16s\n", "verification (one core)", "steps", "ms/replay", "replays/s",
                "ms/5400 steps");
    const std::vector<std::pair<std::string, std::string>> scenes = {
        {"Stackrise", "rising"}, {"Stackrise", "static"}, {"Numoria", ""}, {"DrawBoard", ""}, {"BallCourse", ""}};
    for (const auto& [scene, mode] : scenes) {
        auto bytes = Autoplay(scene, mode, 7, st.dir / "verify");
        if (!bytes) {
            std::printf("%-28s   (no replay from the autoplayer)\n", (scene + " " + mode).c_str());
            continue;
        }
        const eng::Replay replay = *eng::DecodeReplay(*bytes).replay;
        int n = 0;
        long steps = 0;
        bool matched = true;
        const auto start = Clock::now();
        // The body runs before the time is tested, so n is at least 1 and the divisions below hold
        // even if one check outlasts the limit.
        do {
            const app::ReplayCheck c = app::CheckReplay(replay, STACKRISE_ASSET_DIR);
            matched &= c.matched;
            steps = c.steps;
            ++n;
        } while (std::chrono::duration<double>(Clock::now() - start).count() < verifySeconds);
        // Read again because the last check runs past the limit; the average has to cover all n
        // checks.
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        // The last column scales the cost to a game of 5400 steps: 50 checks in 1 s of a 2700-step
        // replay are 20 ms each, so 40 ms. A replay with no steps prints 0.
        std::printf("%-28s %10ld %12.2f %10.1f %16.1f%s\n", (scene + " " + mode).c_str(), steps, 1000 * s / n, n / s,
                    steps ? 1000 * s / n * 5400.0 / static_cast<double>(steps) : 0.0,
                    matched ? "" : "  (did not match!)");
    }

    // The stores, once, with a cluster beside the single Redis.
    if (Shell(std::string(STACKRISE_SERVER_SCRIPT) + " --fresh --stores-only --cluster --dir " + st.dir.string() +
              " >/dev/null") != 0) {
        std::fprintf(stderr, "server_load: the stores did not start\n");
        // Stop is called even after a failed start, since some of the stores may already be
        // running.
        Shell(std::string(STACKRISE_SERVER_SCRIPT) + " --stop --dir " + st.dir.string() + " >/dev/null");
        return 1;
    }
    storesrig::ReadStores(st);

    // Distinct games, so that every submission is verified and none is a duplicate.
    std::vector<std::pair<std::string, long long>> games;
    std::set<std::string> seen;
    // The seed limit ends the search when games repeat or fail: 32 players with 2 games want 64
    // and try seeds 1 to 191 at most. The list can therefore end up shorter than wanted.
    for (int seed = 1; static_cast<int>(games.size()) < players * gamesPerPlayer && seed < players * gamesPerPlayer * 3;
         ++seed) {
        auto b = Autoplay("Stackrise", "static", seed, st.dir / "load");
        // The replay's bytes are the key for spotting repeats, and the score sent later is the one
        // the replay itself holds.
        if (b && seen.insert(*b).second) games.emplace_back(*b, eng::DecodeReplay(*b).replay->score);
    }

    // Whatever happens from here on, the stores are stopped at the end.
    struct StopStores {
        fs::path dir;
        ~StopStores() {
            Shell(std::string(STACKRISE_SERVER_SCRIPT) + " --stop --dir " + dir.string() + " >/dev/null");
            // The error_code overload reports failure without throwing, as an exception leaving a
            // destructor would terminate the program.
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } stopStores{st.dir};
    // An exception that leaves main may end the process without unwinding the stack. Catching it
    // here makes sure the destructor of stopStores runs.
    try {
    std::vector<std::string> cluster;
    {
        std::stringstream s(st.env["STACKRISE_REDIS_CLUSTER"]);
        for (std::string n; std::getline(s, n, ',');) cluster.push_back(n);
    }
    std::printf("\nload: %d players, %d games and %d board reads each, on loopback\n", players, gamesPerPlayer,
                readsPerPlayer);
    std::printf("%-24s %8s %9s %9s %9s %9s %9s %9s\n", "", "requests", "req/s", "p50 ms", "p99 ms", "score p50",
                "score p99", "failed");
    struct Setup {
        const char* name;
        int processes;
        bool cluster;
    };
    for (const Setup& setup : {Setup{"1 server, 1 Redis", 1, false}, Setup{"4 servers, 1 Redis", 4, false},
                               Setup{"1 server, cluster", 1, true}, Setup{"4 servers, cluster", 4, true}}) {
        const std::vector<std::string> nodes =
            setup.cluster ? cluster : std::vector<std::string>{st.env["STACKRISE_REDIS_SINGLE"]};
        std::string redisList;
        for (const auto& n : nodes) redisList += (redisList.empty() ? "" : ",") + n;
        std::vector<int> ports;
        std::vector<pid_t> pids;
        for (int i = 0; i < setup.processes; ++i) {
            // Each server is already answering before the next port is picked, so its port is
            // taken by then.
            ports.push_back(FreePort());
            pids.push_back(StartServer(st, redisList, ports.back(), st.dir / "server.log"));
        }
        // Each run from empty stores (the servers made the schema as they started).
        {
            // Emptying the tables also lets every setup send the same games again without their
            // being duplicates of the previous run.
            srv::PgConnection db(st.env["STACKRISE_SERVER_POSTGRES"]);
            db.Exec("TRUNCATE games, achievements, events, players");
        }
        // FLUSHALL clears only the node that receives it, so a cluster is emptied node by node.
        for (const auto& n : nodes) srv::Redis({n}, st.redisPassword).Command({"FLUSHALL"});
        // Guards both latency lists. The failure count is atomic because it is also raised outside
        // this lock.
        std::mutex m;
        std::vector<double> all, scores;
        std::atomic<int> failed{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < players; ++p)
            threads.emplace_back([&, p] {
                // Starts at the player's number and moves on with each call: with 4 ports, player
                // 1 uses ports 1, 2, 3, then 0. One player's session thus crosses servers, which
                // have to find its account in the shared stores.
                int turn = p;
                auto call = [&](const char* method, const std::string& path, const std::string& body,
                                const std::string& token, bool isScore) {
                    // A new client for each call means the measured time includes opening a
                    // connection.
                    httplib::Client c("127.0.0.1", ports[turn++ % ports.size()]);
                    c.set_read_timeout(60);
                    httplib::Headers h;
                    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
                    const auto t0 = Clock::now();
                    auto r = std::string(method) == "GET" ? c.Get(path.c_str(), h)
                                                          : c.Post(path.c_str(), h, body, "application/json");
                    // Taken before the lock, so waiting for other threads is not counted as
                    // latency.
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    std::lock_guard lock(m);
                    all.push_back(ms);
                    if (isScore) scores.push_back(ms);
                    // Failed calls keep their place in the latency lists and return a null json,
                    // which the callers recognise by is_object.
                    if (!r || r->status >= 300) {
                        ++failed;
                        return json();
                    }
                    // With exceptions off, a malformed body gives a discarded value instead of a
                    // throw that would terminate the program from this thread.
                    return json::parse(r->body, nullptr, false);
                };
                const json me = call("POST", "/v1/players", "{}", "", false);
                // Without an account the player sends nothing more, which lowers the setup's
                // request count.
                if (!me.is_object()) return;
                const std::string token = me.value("player", "") + ":" + me.value("secret", "");
                for (int g = 0; g < gamesPerPlayer; ++g) {
                    // Gives each player its own slice of the games: with 2 each, player 3 sends
                    // numbers 6 and 7.
                    const std::size_t i = static_cast<std::size_t>(p * gamesPerPlayer + g);
                    if (i >= games.size()) break;
                    const json a = call("POST", "/v1/scores",
                                        json{{"board", "leaderboard_zorvu_static_mode_leaderboard"},
                                             {"score", games[i].second},
                                             {"replay", Base64(games[i].first)}}
                                            .dump(),
                                        token, true);
                    // A reply that is accepted but not verified is a failure too. A failed call
                    // was already counted and is no object, so it is not counted twice.
                    if (a.is_object() && a.value("status", "") != "verified") ++failed;
                }
                for (int r = 0; r < readsPerPlayer; ++r)
                    call("GET", "/v1/leaderboards/leaderboard_zorvu_static_mode_leaderboard", "", token, false);
            });
        // After the joins no thread writes the lists, so they are read below without the lock.
        for (auto& t : threads) t.join();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        for (pid_t pid : pids) {
            kill(pid, SIGTERM);
            // Waiting reaps each server, so none is still running when the next setup empties the
            // stores.
            waitpid(pid, nullptr, 0);
        }
        std::printf("%-24s %8zu %9.0f %9.2f %9.2f %9.2f %9.2f %9d\n", setup.name, all.size(), all.size() / s,
                    Percentile(all, 0.5), Percentile(all, 0.99), Percentile(scores, 0.5), Percentile(scores, 0.99),
                    failed.load());
    }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "server_load: %s\n", e.what());
        return 1;
    }
    return 0;
}
