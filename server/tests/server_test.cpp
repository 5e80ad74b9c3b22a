// The services server against real stores: PostgreSQL and Redis on loopback, started through
// scripts/server.sh, and server processes of the test's own, killed and restarted as it needs.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/Replays.h"
#include "engine/core/Replay.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpTransport.h"
#include "server/Postgres.h"
#include "server/Redis.h"
#include "server/tests/StoresRig.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each board takes one kind of game: kStatic the static block-puzzle games, kMath the Numoria
// ones. kClassic is here as a board that refuses a static game.
constexpr const char* kStatic = "leaderboard_zorvu_static_mode_leaderboard";
constexpr const char* kClassic = "leaderboard_zorvu_classic_leaderboard";
constexpr const char* kMath = "leaderboard_zorvu_math_mode_leaderboard";

// A replay file as the game wrote it and the same file decoded. The tests send bytes untouched
// when a game should be accepted, since the server finds a game again by the SHA-256 of exactly
// these bytes; forgeries start from a copy of replay.
struct Game {
    std::string bytes;
    eng::Replay replay;
};

struct Stores : storesrig::Stores {
    // The indexes are handed out by hand: 5 goes to the forged scores, 6 to 8 to the wipe, 9 to
    // the bad requests, 10 to 21 to the kill, 22 and 23 to the cluster, 24 to 27 to the
    // achievements. A new test that needs a game of its own needs a higher count in SetUp.
    std::vector<Game> games;  // block-puzzle static games, each distinct; each test uses its own
    Game numoria;
};
// Stays null when SetUp skips for want of the store programs, which is how TearDown knows there is
// nothing to stop. Every helper below that reads it relies on SetUp having run.
Stores* stores = nullptr;

using storesrig::Base64;
using storesrig::FreePort;
using storesrig::ReadFile;
using storesrig::Shell;

// Looks through every PostgreSQL version folder for pg_ctl and asks the shell for redis-server.
// With the error code passed in, a missing /usr/lib/postgresql gives an empty loop rather than an
// exception.
bool HaveStoreBinaries() {
    bool pg = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin/pg_ctl")) pg = true;
    return pg && Shell("command -v redis-server >/dev/null 2>&1") == 0;
}

// Plays one game through the real binary and decodes what it kept. A failed run is recorded as a
// test failure and gives an empty Game, so SetUp can go on to its next seed.
Game Autoplay(const std::string& scene, const std::string& mode, int seed, const fs::path& dir) {
    std::optional<std::string> bytes = storesrig::AutoplayReplay(STACKRISE_BINARY, scene, mode, seed, dir);
    if (!bytes) {
        ADD_FAILURE() << "no replay from an autoplayed " << scene << " game, seed " << seed;
        return {};
    }
    Game g;
    g.bytes = std::move(*bytes);
    g.replay = *eng::DecodeReplay(g.bytes).replay;
    return g;
}

// Starts the stores once for the whole run, before the first test, and stops them after the last.
// The tests therefore share one database and one set of boards, and mostly compare counts before
// and after instead of expecting empty tables.
class StoresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!HaveStoreBinaries())
            GTEST_SKIP() << "PostgreSQL or redis-server is not installed: scripts/server.sh installs them (as root)";
        // libsodium must be initialised before Base64 and the hashing below use it. It returns 0
        // the first time and 1 when already initialised, so only a negative result is a failure.
        ASSERT_EQ(sodium_init() >= 0, true);
        stores = new Stores;
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/stackrise-server-test.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        stores->dir = tmpl;
        // The script has to finish first: ReadStores reads the addresses and passwords it leaves
        // in the folder's env file.
        ASSERT_EQ(Shell(std::string(STACKRISE_SERVER_SCRIPT) + " --fresh --stores-only --cluster --dir " +
                      stores->dir.string()),
                  0);
        // This also sets PGPASSFILE in the test's own environment, from where Db() uses it and
        // every server started later inherits it.
        storesrig::ReadStores(*stores);

        // Two seeds may play the same game, and the server would call the second one a duplicate,
        // so repeated bytes are dropped. If seeds 3 and 7 gave equal files, seeds 1 to 29 would be
        // played to get 28 games.
        std::set<std::string> seen;
        for (int seed = 1; stores->games.size() < 28 && seed < 80; ++seed) {
            Game g = Autoplay("Stackrise", "static", seed, stores->dir / "games" / std::to_string(seed));
            // insert copies the bytes into the set before g is moved into the list, so the order
            // of these two steps matters.
            if (seen.insert(g.bytes).second) stores->games.push_back(std::move(g));
        }
        // The tests index this list up to 27 without checking its size, so a short list ends the
        // run here.
        ASSERT_EQ(stores->games.size(), 28u);
        stores->numoria = Autoplay("Numoria", "", 1, stores->dir / "games" / "numoria");
    }
    // Runs even when SetUp skipped or failed. The stores are stopped before the folder they were
    // started with is deleted under them.
    void TearDown() override {
        if (!stores) return;
        Shell(std::string(STACKRISE_SERVER_SCRIPT) + " --stop --dir " + stores->dir.string() + " >/dev/null");
        std::error_code ec;
        fs::remove_all(stores->dir, ec);
    }
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StoresEnvironment);

// One stackrise-server process on the shared stores.
class ServerProcess {
public:
    // onPort: the port of a server that ran before (a restart on the same address).
    explicit ServerProcess(bool tight = false, std::string redis = "", int onPort = 0) {
        // An empty list means the single node; the cluster test passes its own nodes, separated by
        // commas.
        if (redis.empty()) redis = stores->env["STACKRISE_REDIS_SINGLE"];
        port = onPort ? onPort : FreePort();
        // The log is named after the port and opened for appending, so a server restarted on the
        // same port continues the file of the one before it.
        log = (stores->dir / ("server-" + std::to_string(port) + ".log")).string();
        std::vector<std::string> args = {STACKRISE_SERVER_BINARY, "--listen", "127.0.0.1:" + std::to_string(port),
                                         "--redis", redis, "--assets", STACKRISE_ASSET_DIR};
        // Open, or tight enough that a slow machine still runs into the limit.
        for (std::string a : {"--requests-per-second", tight ? "5" : "100000", "--new-players-per-minute",
                              tight ? "5" : "100000"}) {
            args.push_back(a);
        }
        // The child becomes the server, while the parent waits below until it answers. What the
        // child sets in its environment does not reach the test process.
        pid = fork();
        if (pid == 0) {
            setenv("STACKRISE_SERVER_POSTGRES", stores->env["STACKRISE_SERVER_POSTGRES"].c_str(), 1);
            setenv("STACKRISE_REDIS_PASSWORD", stores->redisPassword.c_str(), 1);
            freopen(log.c_str(), "a", stderr);
            // execv wants an array of pointers ending in null. The pointers lead into the strings
            // of args, which must stay alive and unchanged until the call.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit ends the child without running the exit
            // handlers and flushing the buffers it copied from the test process; the parent's
            // waitpid then notices the end.
            _exit(127);
        }
        // Up to 200 tries 50 ms apart, so at least 10 seconds for a slow start. Any HTTP answer
        // counts, even a 404, because it proves that the server has connected to its stores and is
        // listening.
        for (int i = 0; i < 200; ++i) {
            httplib::Client c("127.0.0.1", port);
            if (auto r = c.Get("/")) return;
            int status = 0;
            // With WNOHANG this gives 0 while the child still runs and its pid once it has ended,
            // so a server that quits at start is reported at once instead of after all the tries.
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A constructor cannot use the ASSERT macros, which return a value-less result, so the
        // failure is recorded and the test goes on; its calls then get status -1.
        ADD_FAILURE() << "the server did not start: " << ReadFile(log);
    }
    // Asks the server to stop and waits for it, so that when the destructor returns the process is
    // gone and its port can be given to a successor.
    ~ServerProcess() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // SIGKILL cannot be caught, so the server gets no chance to finish a request or tidy up, as in
    // a crash.
    void Kill9() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Tells the destructor that nothing is left to stop. Its check on pid matters: kill with
        // -1 would signal every process the user may signal.
        pid = -1;
    }
    int port = 0;
    pid_t pid = -1;
    std::string log;
};

// Status is -1 when no HTTP answer came and 0 before anything was asked. The body is null for an
// empty answer and a discarded value for one that is not JSON.
struct Answer {
    int status = 0;
    json body;
};

// Sends one request on a connection of its own, so several threads may call it at once. The body
// is left out for GET, and any method other than GET and PUT is sent as POST.
Answer Call(int port, const std::string& method, const std::string& path, const std::string& body = "{}",
            const std::string& token = "") {
    httplib::Client c("127.0.0.1", port);
    // A score is answered only after its whole replay has been played through, so the client waits
    // well beyond a quick request's time.
    c.set_read_timeout(30);
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    httplib::Result r = method == "GET"   ? c.Get(path.c_str(), h)
                        : method == "PUT" ? c.Put(path.c_str(), h, body, "application/json")
                                          : c.Post(path.c_str(), h, body, "application/json");
    // A broken connection gets its own status so that tests can tell it from a refusal; the kill
    // test depends on the difference.
    if (!r) return {-1, json{{"error", "no answer: " + httplib::to_string(r.error())}}};
    // With exceptions off, a body that is not JSON becomes a discarded value, and the test fails
    // on its checks rather than by a throw.
    Answer a{r->status, json::parse(r->body, nullptr, false)};
    // An empty text is not valid JSON either, so an answer without content, such as a 204, is set
    // to null by hand.
    if (r->body.empty()) a.body = nullptr;
    return a;
}

// Registers a player and returns the token the other calls send, the id and the secret joined by a
// colon. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::string NewPlayer(int port, const std::string& name = "") {
    Answer a = Call(port, "POST", "/v1/players");
    EXPECT_EQ(a.status, 201) << a.body;
    const std::string token = a.body.value("player", "") + ":" + a.body.value("secret", "");
    if (!name.empty()) {
        EXPECT_EQ(Call(port, "PUT", "/v1/players/me/name", json{{"name", name}}.dump(), token).status, 200);
    }
    return token;
}

// The score is passed apart from the replay so that a test can claim one the replay does not show.
// The player is not in the body; the server takes it from the token.
Answer Submit(int port, const std::string& token, const std::string& bytes, long long score,
              const std::string& board = kStatic) {
    return Call(port, "POST", "/v1/scores", json{{"board", board}, {"score", score}, {"replay", Base64(bytes)}}.dump(),
                token);
}

// The answer holds the best rows in "top", the asking player's own row in "me" (null without a
// ranked game) and the neighbouring rows in "around".
Answer Board(int port, const std::string& token, const std::string& board = kStatic) {
    return Call(port, "GET", std::string("/v1/leaderboards/") + board, "", token);
}

// Each call opens a new connection of the test's own, so it sees only what a server has committed,
// whether or not that server is still alive.
srv::PgConnection Db() { return srv::PgConnection(stores->env["STACKRISE_SERVER_POSTGRES"]); }

// A table name cannot be a bound parameter, so it goes into the SQL text as it is; pass only fixed
// names from the tests.
long long Count(const std::string& table) {
    auto db = Db();
    return db.Exec("SELECT count(*) FROM " + table).number(0, 0);
}

// The id is what comes before the first colon: "p1:s2" gives "p1".
std::string PlayerOf(const std::string& token) { return token.substr(0, token.find(':')); }

// FLUSHALL empties only the node it is sent to, so each node gets a client of its own that knows
// just that one.
void FlushRedis(const std::vector<std::string>& nodes) {
    for (const auto& n : nodes) srv::Redis({n}, stores->redisPassword).Command({"FLUSHALL"});
}

// Splits the comma-separated list from the env file. An empty value gives no nodes, which the
// cluster test's size check catches.
std::vector<std::string> ClusterNodes() {
    std::vector<std::string> nodes;
    std::stringstream s(stores->env["STACKRISE_REDIS_CLUSTER"]);
    for (std::string n; std::getline(s, n, ',');) nodes.push_back(n);
    return nodes;
}

TEST(Server, PlayedGamesAreRankedOnTheSharedBoardByEveryServer) {
    ServerProcess one, two;
    // Three games of different scores, sent by three players through two servers.
    std::vector<const Game*> picked;
    // Three different scores are needed for a clear order. With scores 120, 120, 300 and 90, games
    // 0, 2 and 3 are picked; the size check comes first, so nothing more is inserted once three
    // are found.
    std::set<long long> scores;
    for (int g = 0; g < 5; ++g)
        if (picked.size() < 3 && scores.insert(stores->games[g].replay.score).second) picked.push_back(&stores->games[g]);
    ASSERT_EQ(picked.size(), 3u);
    std::vector<std::string> tokens;
    // Players 0 and 2 go through the first server and player 1 through the second, so equal boards
    // later can only come from the shared stores.
    for (int i = 0; i < 3; ++i) {
        tokens.push_back(NewPlayer(i % 2 ? two.port : one.port, "Player " + std::to_string(i)));
        Answer a = Submit(i % 2 ? two.port : one.port, tokens[i], picked[i]->bytes, picked[i]->replay.score);
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.body["status"], "verified") << a.body;
    }
    // The same game again is the same game, from either server.
    EXPECT_EQ(Submit(two.port, tokens[0], picked[0]->bytes, picked[0]->replay.score).body["status"], "duplicate");

    for (int i = 0; i < 3; ++i) {
        Answer fromOne = Board(one.port, tokens[i]), fromTwo = Board(two.port, tokens[i]);
        ASSERT_EQ(fromOne.status, 200) << fromOne.body;
        EXPECT_EQ(fromOne.body["top"], fromTwo.body["top"]);
        const json& top = fromOne.body["top"];
        ASSERT_GE(top.size(), 3u);
        // Ranks must count 1, 2, 3 without gaps, while scores may be equal from one row to the
        // next.
        for (std::size_t r = 0; r < top.size(); ++r) {
            EXPECT_EQ(top[r]["rank"], r + 1);
            if (r) {
                EXPECT_LE(top[r]["score"].get<long long>(), top[r - 1]["score"].get<long long>());
            }
        }
        const json& me = fromOne.body["me"];
        ASSERT_TRUE(me.is_object()) << fromOne.body;
        EXPECT_EQ(me["score"], picked[i]->replay.score);
        // Ranks start at 1 and the array at 0, so rank 3 is read from top[2].
        const json& row = top[me["rank"].get<int>() - 1];
        EXPECT_EQ(row["player"], PlayerOf(tokens[i]));
        EXPECT_EQ(row["name"], "Player " + std::to_string(i));
        bool inAround = false;
        for (const json& a : fromOne.body["around"]) inAround |= a["player"] == PlayerOf(tokens[i]);
        EXPECT_TRUE(inAround) << fromOne.body["around"];
    }
    // A player's best counts: a lower game later leaves the row as it was.
    int top = 0;
    // Finds which of the three players holds the highest picked score, to send a weaker game for.
    for (int i = 1; i < 3; ++i)
        if (picked[i]->replay.score > picked[top]->replay.score) top = i;
    const Game* lower = nullptr;
    for (int g = 0; g < 5; ++g)
        if (std::find(picked.begin(), picked.end(), &stores->games[g]) == picked.end() &&
            stores->games[g].replay.score < picked[top]->replay.score)
            lower = &stores->games[g];
    // Both games left over may score at least as much as the best one picked, or not differ enough
    // to be lower; then there is nothing to send and this part is passed over.
    if (lower) {
        const json before = Board(one.port, tokens[top]).body["me"];
        EXPECT_EQ(Submit(one.port, tokens[top], lower->bytes, lower->replay.score).body["status"], "verified");
        EXPECT_EQ(Board(one.port, tokens[top]).body["me"], before);
    }
}

TEST(Server, ForgedScoresAreRefusedAndKeepNothing) {
    ServerProcess server;
    const std::string token = NewPlayer(server.port);
    const Game& game = stores->games[5];
    // Changes a copy of the decoded replay and encodes it again, so the server receives a file it
    // can decode and has to judge the game itself. The shared game stays as it was.
    auto edited = [&](auto change) {
        eng::Replay r = game.replay;
        change(r);
        return eng::EncodeReplay(r);
    };
    struct Case {
        const char* what;
        std::string bytes;
        long long score;
        const char* board;
        const char* error;
    };
    // The first two cases differ in what betrays them. For a game of 700 points, the first claims
    // 1700 against a file that says 700; in the second both say 1700, and only playing the inputs
    // shows the lie.
    const std::vector<Case> cases = {
        {"a score above the replay's", game.bytes, game.replay.score + 1000, kStatic, "the replay ends with score"},
        {"the replay's score edited", edited([](eng::Replay& r) { r.score += 1000; }), game.replay.score + 1000,
         kStatic, "does not play as recorded"},
        {"inputs cut from the game", edited([](eng::Replay& r) { r.inputs.resize(r.inputs.size() / 2); }),
         game.replay.score, kStatic, "does not play as recorded"},
        {"a static game on the rising board", game.bytes, game.replay.score, kClassic, "does not take games"},
        {"a number-puzzle game on the static board", stores->numoria.bytes, stores->numoria.replay.score, kStatic,
         "does not take games"},
    };
    // Other tests have left games in the same table, so only the difference counts.
    const long long gamesBefore = Count("games");
    for (const Case& c : cases) {
        Answer a = Submit(server.port, token, c.bytes, c.score, c.board);
        EXPECT_EQ(a.status, 422) << c.what << ": " << a.body;
        EXPECT_NE(a.body.value("error", "").find(c.error), std::string::npos) << c.what << ": " << a.body;
    }
    EXPECT_EQ(Count("games"), gamesBefore);
    EXPECT_TRUE(Board(server.port, token).body["me"].is_null());

    // Another build's game is kept, said to be unverified, and not ranked.
    Answer other = Submit(server.port, token, edited([](eng::Replay& r) { r.build = "someone-elses-build"; }),
                          game.replay.score);
    ASSERT_EQ(other.status, 200) << other.body;
    EXPECT_EQ(other.body["status"], "unverified");
    EXPECT_NE(other.body["reason"].get<std::string>().find("someone-elses-build"), std::string::npos);
    // One more than before the five forgeries: they added no row, and this game added its own.
    EXPECT_EQ(Count("games"), gamesBefore + 1);
    EXPECT_TRUE(Board(server.port, token).body["me"].is_null());
}

TEST(Server, WipedRedisIsRebuiltFromPostgresWithTheSameRanks) {
    ServerProcess server;
    const std::string a = NewPlayer(server.port, "Wiped"), b = NewPlayer(server.port);
    ASSERT_EQ(Submit(server.port, a, stores->games[6].bytes, stores->games[6].replay.score).status, 200);
    ASSERT_EQ(Submit(server.port, b, stores->games[7].bytes, stores->games[7].replay.score).status, 200);
    Answer before = Board(server.port, a);
    ASSERT_GE(before.body["top"].size(), 2u);
    // The server keeps running, so the rebuild that main does at start cannot be what brings the
    // rows back; reading the board has to.
    FlushRedis({stores->env["STACKRISE_REDIS_SINGLE"]});
    Answer after = Board(server.port, a);
    EXPECT_EQ(after.body["top"], before.body["top"]);
    EXPECT_EQ(after.body["me"], before.body["me"]);
    // A game sent while the boards are gone still lands among the rebuilt rows.
    FlushRedis({stores->env["STACKRISE_REDIS_SINGLE"]});
    const std::string c = NewPlayer(server.port);
    Answer sent = Submit(server.port, c, stores->games[8].bytes, stores->games[8].replay.score);
    EXPECT_EQ(sent.body["status"], "verified");
    // A board started afresh from this one game would hold a single row. One more than before the
    // wipe shows that the older rows were put back as well.
    EXPECT_EQ(Board(server.port, c).body["top"].size(), before.body["top"].size() + 1);
}

TEST(Server, KillNineDuringSubmissionsLosesNoAcceptedGame) {
    auto server = std::make_unique<ServerProcess>();
    // Kept apart from the server object, because the threads go on calling this port after the
    // process is killed.
    const int port = server->port;
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) tokens.push_back(NewPlayer(port));
    std::mutex m;
    std::vector<std::pair<std::string, const Game*>> accepted, unanswered;
    std::atomic<int> acceptedCount{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread steps by 4 from its own start: thread 0 sends games 10, 14 and 18,
            // thread 3 sends 13, 17 and 21. Together they send twelve games and no game twice.
            for (std::size_t g = 10 + t; g < 22; g += 4) {
                const Game& game = stores->games[g];
                Answer a = Submit(port, tokens[t], game.bytes, game.replay.score);
                // Taken only after the answer has come, so the four requests really overlap; it
                // guards the two lists and nothing else.
                std::lock_guard lock(m);
                if (a.status == 200 && a.body["status"] == "verified") {
                    accepted.emplace_back(tokens[t], &game);
                    // Atomic because the loop below reads it without taking the mutex.
                    ++acceptedCount;
                } else {
                    // Cut off by the kill, never refused: four replays verified at once agree.
                    EXPECT_EQ(a.status, -1) << a.body;
                    unanswered.emplace_back(tokens[t], &game);
                }
            }
        });
    // Without a limit, a server that accepts nothing would keep the test waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (acceptedCount < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Three of twelve games are in by now, so the other threads are most likely in the middle of a
    // submission.
    server->Kill9();
    // The two lists may be read without the mutex only after this. The threads end by themselves,
    // since calls to a dead server fail with -1.
    for (auto& t : threads) t.join();
    // If every game was answered, the kill interrupted nothing and the test would prove nothing.
    ASSERT_FALSE(unanswered.empty()) << "the server was killed after every game was in";

    // Looks straight into PostgreSQL before a new server starts or a game is sent again, so
    // neither can hide a loss.
    auto db = Db();
    for (const auto& [token, game] : accepted) {
        unsigned char digest[crypto_hash_sha256_BYTES];
        // Games are found by the hash of the file as sent, compared as 32 raw bytes and not as hex
        // text.
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(game->bytes.data()), game->bytes.size());
        srv::PgResult r = db.Exec("SELECT verified, player FROM games WHERE sha256 = $1",
                             {srv::PgValue::Bytes(std::string(reinterpret_cast<char*>(digest), sizeof digest))});
        ASSERT_EQ(r.rows(), 1) << "an accepted game was lost";
        // PostgreSQL writes a true boolean as "t" in its text form.
        EXPECT_EQ(r.text(0, 0), "t");
        EXPECT_EQ(r.text(0, 1), PlayerOf(token));
    }
    // Back up: every accepted game is known, every other one goes in now, and each player's
    // best is on the board.
    ServerProcess again;
    std::map<std::string, std::int64_t> best;
    for (const auto& [token, game] : accepted) {
        EXPECT_EQ(Submit(again.port, token, game->bytes, game->replay.score).body["status"], "duplicate");
        // A token not seen before starts at 0. A player with games of 300 and then 120 keeps 300,
        // as the board should.
        best[token] = std::max(best[token], game->replay.score);
    }
    for (const auto& [token, game] : unanswered) {
        // The kill may have come after the game was stored but before the answer left, so either
        // status is right for a game that got no answer.
        const std::string status = Submit(again.port, token, game->bytes, game->replay.score).body.value("status", "");
        EXPECT_TRUE(status == "verified" || status == "duplicate") << status;
        best[token] = std::max(best[token], game->replay.score);
    }
    for (const auto& [token, score] : best) EXPECT_EQ(Board(again.port, token).body["me"]["score"], score);
}

TEST(Server, BadRequestsAreRefusedWithAReasonAndChangeNothing) {
    ServerProcess server;
    const std::string token = NewPlayer(server.port, "Steady");
    const Game& game = stores->games[9];
    eng::Replay longOne = game.replay;
    // 3 * 60 * 60 * 30 is 324000 steps and 30 more make 324030, just past the length that the
    // expected refusal calls 3 hours.
    longOne.endStep = 3u * 60u * 60u * 30u + 30u;
    std::string damaged = game.bytes;
    // XOR with a value other than 0 always changes the byte, whatever it was, so the file
    // certainly differs from the sound one.
    damaged[damaged.size() / 2] ^= 0x5a;
    // A known player with a secret that is not theirs. The same run of letters is looked for in
    // the log at the end.
    const std::string wrongSecret = PlayerOf(token) + ":" + std::string(43, 'A');
    // A request with nothing wrong in it, so the cases that use it can only be refused for their
    // token.
    const std::string score = json{{"board", kStatic}, {"score", game.replay.score}, {"replay", Base64(game.bytes)}}.dump();
    struct Case {
        const char* what;
        const char* method;
        std::string path, body, token;
        int status;
        const char* error;
    };
    // Each case has one thing wrong and names a piece of the expected message, because a status
    // alone could come from another check. Limits are passed by one: nine event parameters against
    // 8, progress 101 against 100.
    const std::vector<Case> cases = {
        {"bad JSON", "POST", "/v1/events", "{\"name\": ", token, 400, "not JSON"},
        {"not an object", "POST", "/v1/events", "[1]", token, 400, "not a JSON object"},
        {"an unknown field", "POST", "/v1/events", R"({"name":"next_level","level":3})", token, 400,
         "unknown field \"level\""},
        {"a field of the wrong type", "POST", "/v1/scores",
         json{{"board", kStatic}, {"score", "9999"}, {"replay", Base64(game.bytes)}}.dump(), token, 400,
         "\"score\" is not a whole number"},
        {"no token", "POST", "/v1/scores", score, "", 401, "sign in"},
        {"a malformed token", "POST", "/v1/scores", score, "not-a-token", 401, "not a player and secret"},
        {"a wrong secret", "POST", "/v1/scores", score, wrongSecret, 401, "wrong"},
        {"a huge body", "PUT", "/v1/players/me/name", json{{"name", std::string(5000, 'a')}}.dump(), token, 413,
         "larger than"},
        {"a huge score body", "POST", "/v1/scores", std::string(3u << 20, ' '), token, 413, "too large"},
        {"a replay of impossible length", "POST", "/v1/scores",
         json{{"board", kStatic}, {"score", game.replay.score}, {"replay", Base64(eng::EncodeReplay(longOne))}}.dump(),
         token, 422, "3 hours"},
        {"a damaged replay", "POST", "/v1/scores",
         json{{"board", kStatic}, {"score", game.replay.score}, {"replay", Base64(damaged)}}.dump(), token, 422,
         "refused"},
        {"a replay that is not base64", "POST", "/v1/scores",
         json{{"board", kStatic}, {"score", 1}, {"replay", "**"}}.dump(), token, 400, "not base64"},
        {"an unknown board", "POST", "/v1/scores",
         json{{"board", "leaderboard_mine"}, {"score", 1}, {"replay", Base64(game.bytes)}}.dump(), token, 400,
         "no such leaderboard"},
        {"an unknown event", "POST", "/v1/events", R"({"name":"drop_table"})", token, 400, "next_level"},
        {"too many event parameters", "POST", "/v1/events",
         R"({"name":"next_level","params":{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9}})", token, 400,
         "at most 8"},
        {"an event parameter of the wrong type", "POST", "/v1/events",
         R"({"name":"next_level","params":{"a":[1]}})", token, 400, "number or a text"},
        {"an unknown achievement", "POST", "/v1/achievements", R"({"id":"achievement_everything","progress":100})",
         token, 400, "no such achievement"},
        {"progress out of range", "POST", "/v1/achievements", R"({"id":"achievement_zorvu","progress":101})", token,
         400, "0 to 100"},
        {"an unknown request", "GET", "/v1/secrets", "", token, 404, "no such request"},
    };
    // Counted after the test's own player was made, so that row is already included.
    const std::vector<std::string> tables = {"players", "games", "achievements", "events"};
    std::map<std::string, long long> before;
    for (const auto& t : tables) before[t] = Count(t);
    const json board = Board(server.port, token).body;
    for (const Case& c : cases) {
        Answer a = Call(server.port, c.method, c.path, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        // Stops here because value() below throws on anything that is not an object.
        ASSERT_TRUE(a.body.is_object()) << c.what;
        EXPECT_NE(a.body.value("error", "").find(c.error), std::string::npos) << c.what << ": " << a.body;
    }
    for (const auto& t : tables) EXPECT_EQ(Count(t), before[t]) << t;
    EXPECT_EQ(Board(server.port, token).body, board);
    // Sound requests of the same kinds go through afterwards.
    EXPECT_EQ(Call(server.port, "POST", "/v1/events", R"({"name":"next_level","params":{"level":3,"mode":"static"}})",
                   token)
                  .status,
              204);
    auto db = Db();
    srv::PgResult e = db.Exec("SELECT params->>'mode' FROM events WHERE player = $1", {PlayerOf(token)});
    // Exactly one row for this player also shows that none of the faulty events above was stored.
    ASSERT_EQ(e.rows(), 1);
    EXPECT_EQ(e.text(0, 0), "static");
    // Neither the secret nor a wrong one reaches the log, which names every request.
    const std::string log = ReadFile(server.log);
    // Comes first for a reason: on an empty or unread log the two searches for secrets below would
    // pass without showing anything.
    EXPECT_NE(log.find("POST \"/v1/scores\" 401"), std::string::npos) << log;
    EXPECT_EQ(log.find(token.substr(token.find(':') + 1)), std::string::npos);
    EXPECT_EQ(log.find(std::string(43, 'A')), std::string::npos);
}

// The game's own services on a player's device, as a launch of the game opens them.
struct Device {
    fs::path dir;
    std::unique_ptr<eng::Prefs> prefs;
    std::unique_ptr<eng::GameServices> services;
    explicit Device(fs::path folder) : dir(std::move(folder)) {
        fs::create_directories(dir);
        prefs = std::make_unique<eng::Prefs>(eng::Prefs::OpenFile(dir));
    }
    // Acts as a new start of the game on the same folder, so what an earlier launch left there is
    // found again. The reference it returns is valid until the next Launch or until services is
    // reset.
    eng::GameServices& Launch(const std::string& url) {
        // Closes the old services before the new ones open the folder. Assigning alone would open
        // the second while the first still held it.
        services.reset();
        services = eng::GameServices::Open(dir, false);
        services->DefineBoardGame(kStatic, "Stackrise", "static");
        // A short pause between attempts keeps the test from waiting out a retry meant for real
        // players.
        services->retrySeconds = 0.05;
        services->Connect(url, eng::MakeHttpTransport());
        return *services;
    }
    // Calls Pump about every 5 ms until done holds or the time is up. The condition is asked once
    // more at the end, so a result from the last round still counts.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            services->Pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    bool SignIn() {
        // Empty means no answer yet, which is not the same as a refusal. SignIn returns false for
        // both, and reads the value only when there is one.
        std::optional<bool> result;
        services->Authenticate([&](bool ok) { result = ok; });
        return PumpUntil([&] { return result.has_value(); }) && *result;
    }
};

// What the game reports while the server is away waits on the device, across a restart of the
// game, and reaches the shared board, proven, once the server is back on its address.
TEST(Server, ReportsMadeWhileItIsAwayArriveOnceItIsBack) {
    auto server = std::make_unique<ServerProcess>();
    const int port = server->port;
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const Game& game = stores->games[0];
    Device device(stores->dir / "device-offline");
    {
        eng::GameServices& services = device.Launch(url);
        ASSERT_TRUE(device.SignIn());
        // The destructor waits for the process to end, so everything reported from here on meets a
        // closed port.
        server.reset();  // the server goes away
        // The replay is handed over before the score, which by itself is only a number and a board
        // and proves nothing.
        services.KeepGame("Stackrise", "static", game.replay.score, game.bytes);
        std::optional<bool> heard;
        services.ReportScore(game.replay.score, kStatic, [&](bool ok) { heard = ok; });
        device.PumpUntil([&] { return heard.has_value(); }, 10);
        EXPECT_EQ(heard, std::optional<bool>(true)) << "kept for later is what the game hears";
        EXPECT_GE(services.Queued(), 1);
    }
    device.services.reset();  // the game closes with the report still waiting

    // The device was given the old address, so the new server has to take the same port.
    server = std::make_unique<ServerProcess>(false, "", port);
    eng::GameServices& services = device.Launch(url);
    ASSERT_TRUE(device.SignIn());
    // The reports were queued by the earlier launch, so the queue can only empty if this one found
    // them in the folder and got them through.
    EXPECT_TRUE(device.PumpUntil([&] { return services.Queued() == 0; })) << services.Queued() << " still wait";
    const Answer board = Board(port, NewPlayer(port));
    ASSERT_EQ(board.status, 200) << board.body;
    bool ranked = false;
    for (const json& row : board.body["top"]) ranked = ranked || row["score"] == game.replay.score;
    EXPECT_TRUE(ranked) << board.body;
}

// The game's page calls from its own origin: the browser's preflight is answered and every
// answer may be read by the page.
TEST(Server, APageFromAnotherOriginMayCallIt) {
    ServerProcess server;
    httplib::Client c("127.0.0.1", server.port);
    // What a browser sends by itself before a POST with a token and a JSON body; the real request
    // follows only if this answer permits it.
    httplib::Result pre = c.Options("/v1/scores", {{"Origin", "https://example.org"},
                                                   {"Access-Control-Request-Method", "POST"},
                                                   {"Access-Control-Request-Headers", "authorization,content-type"}});
    ASSERT_TRUE(pre);
    EXPECT_EQ(pre->status, 204);
    EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
    // Browsers do not count Authorization as covered by a wildcard, so it has to be named.
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    httplib::Result made = c.Post("/v1/players", {{"Origin", "https://example.org"}}, "{}", "application/json");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 201);
    EXPECT_EQ(made->get_header_value("Access-Control-Allow-Origin"), "*");
}

TEST(Server, NamesAreCheckedAndKeptAsSent) {
    ServerProcess server;
    const std::string token = NewPlayer(server.port);
    struct Case {
        std::string name;
        bool ok;
    };
    // Twenty letters of two bytes each in UTF-8, 40 bytes in all. This name is accepted and one
    // letter more is refused, which shows that the limit counts characters and not bytes.
    std::string twentyAccents;
    for (int i = 0; i < 20; ++i) twentyAccents += "\xc3\xa9";
    const std::vector<Case> cases = {
        {"Ada", true},          {"Zoë_9.x-2", true},         {"Имя Фамилия", true}, {"名前", true},
        {twentyAccents, true},  {twentyAccents + "e", false}, {"", false},           {" lead", false},
        {"trail ", false},      {"<b>Ada</b>", false},        {"a\tb", false},       {"Ada'; DROP TABLE players;--", false},
    };
    for (const Case& c : cases) {
        Answer a = Call(server.port, "PUT", "/v1/players/me/name", json{{"name", c.name}}.dump(), token);
        EXPECT_EQ(a.status, c.ok ? 200 : 400) << c.name << ": " << a.body;
        if (c.ok) {
            // Reads the stored name back, so a name that was trimmed or re-encoded on its way in
            // would be noticed.
            auto db = Db();
            EXPECT_EQ(db.Exec("SELECT name FROM players WHERE id = $1", {PlayerOf(token)}).text(0, 0), c.name);
        }
    }
}

TEST(Server, AchievementsUnlockOnlyOnWhatVerifiedGamesShow) {
    ServerProcess server;
    const std::string token = NewPlayer(server.port);
    auto report = [&](const char* id, int progress) {
        return Call(server.port, "POST", "/v1/achievements", json{{"id", id}, {"progress", progress}}.dump(), token).body;
    };
    // Nothing verified yet: a score or a line count claimed is kept at nothing.
    EXPECT_EQ(report("achievement_500_points", 100)["unlocked"], false);
    // The claim of 100 is answered with what the games prove so far, which is 0.
    EXPECT_EQ(report("achievement_clear_three_lines", 100)["progress"], 0);
    // This one is granted on the game's word alone, with no verified game behind it.
    EXPECT_EQ(report("achievement_zorvu", 100)["unlocked"], true);

    // The best-scoring static game, and what its end shows of the combos.
    const Game* best = &stores->games[24];
    for (std::size_t g = 24; g < stores->games.size(); ++g)
        if (stores->games[g].replay.score > best->replay.score) best = &stores->games[g];
    // Makes sure that at least the lowest threshold is reached, so the loop sees something
    // unlocked.
    ASSERT_GE(best->replay.score, 500);
    ASSERT_EQ(Submit(server.port, token, best->bytes, best->replay.score).body["status"], "verified");
    for (const auto& [id, threshold] : std::vector<std::pair<const char*, std::int64_t>>{
             {"achievement_500_points", 500}, {"achievement_1000_points", 1000}, {"achievement_2000_points", 2000},
             {"achievement_3000_points", 3000}, {"achievement_4000_points", 4000}, {"achievement_5000_points", 5000}}) {
        const json a = report(id, 100);
        EXPECT_EQ(a["unlocked"], best->replay.score >= threshold) << id;
        // Progress is a whole percentage, rounded down and capped at 100. For a score of 1500 the
        // threshold of 1000 gives 100, 2000 gives 75 and 4000 gives 37.
        EXPECT_EQ(a["progress"], std::min<std::int64_t>(100, best->replay.score * 100 / threshold)) << id;
    }
    // Plays the same replay in the test process to learn how many lines it proves, so the expected
    // result does not come from the server under test. A missing entry counts as 0.
    const json dump = json::parse(app::CheckReplay(best->replay, STACKRISE_ASSET_DIR).dump);
    const long long lines = dump["prefs"].value("upAch", 0);
    EXPECT_EQ(report("achievement_clear_three_lines", 100)["unlocked"], lines >= 3);
    EXPECT_EQ(report("achievement_clear_seven_lines", 100)["unlocked"], lines >= 7);

    const json list = Call(server.port, "GET", "/v1/achievements", "", token).body["achievements"];
    // The nine ids reported above: six for points, two for lines and achievement_zorvu. They are
    // listed whether or not they are unlocked.
    EXPECT_EQ(list.size(), 9u);
}

TEST(Server, RatesAreLimitedPerPlayerAndPerAddressAcrossServers) {
    // Two servers on the same stores, one practically without limits and one that allows 5
    // requests a second for a player and 5 new players a minute.
    ServerProcess open, limited(true);
    const std::string token = NewPlayer(open.port);
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        Answer a = Call(limited.port, "GET", "/v1/achievements", "", token);
        if (a.status == 429) {
            ++refused;
            EXPECT_NE(a.body.value("error", "").find("requests a second"), std::string::npos);
        }
    }
    // At 5 a second, more than 50 of the 60 requests could pass only if the loop took about 10
    // seconds, so even a slow machine sees ten refusals.
    EXPECT_GE(refused, 10);
    // New players: the address's count is shared by every server, so this minute's is spent
    // within a few more.
    const long long players = Count("players");
    Answer last;
    // The limit is 5, so the sixth try at the latest is refused; it may come sooner, as players
    // made through other servers count too. The status starts at 0, so at least one request is
    // sent.
    for (int i = 0; i < 6 && last.status != 429; ++i) last = Call(limited.port, "POST", "/v1/players");
    ASSERT_EQ(last.status, 429);
    EXPECT_NE(last.body.value("error", "").find("new players a minute"), std::string::npos);
    EXPECT_LE(Count("players"), players + 5);
}

TEST(Server, ServesTheSameBoardsFromAThreeNodeRedisCluster) {
    const std::vector<std::string> nodes = ClusterNodes();
    ASSERT_EQ(nodes.size(), 3u);
    std::string list;
    for (const auto& n : nodes) list += (list.empty() ? "" : ",") + n;
    ServerProcess server(false, list);
    const std::string a = NewPlayer(server.port), b = NewPlayer(server.port);
    EXPECT_EQ(Submit(server.port, a, stores->games[22].bytes, stores->games[22].replay.score).body["status"], "verified");
    EXPECT_EQ(Submit(server.port, b, stores->games[23].bytes, stores->games[23].replay.score).body["status"], "verified");
    // A second board gives the cluster more keys to spread, and needs a different game because the
    // static board does not take this one.
    Answer math = Submit(server.port, a, stores->numoria.bytes, stores->numoria.replay.score, kMath);
    EXPECT_EQ(math.body["status"], "verified") << math.body;
    Answer before = Board(server.port, a), mathBefore = Board(server.port, a, kMath);
    EXPECT_GE(before.body["top"].size(), 2u);
    // No other test gets a number-puzzle game verified, so this player is alone on the board.
    EXPECT_EQ(mathBefore.body["me"]["rank"], 1);
    // The keys are spread over the nodes, and every node wiped is rebuilt alike.
    int holding = 0;
    // DBSIZE counts the keys of the one node asked. The comparison adds 1 for each node that holds
    // something, so the sum is a number of nodes.
    for (const auto& n : nodes) holding += srv::Redis({n}, stores->redisPassword).Command({"DBSIZE"}).integer > 0;
    EXPECT_GE(holding, 2);
    FlushRedis(nodes);
    EXPECT_EQ(Board(server.port, a).body["top"], before.body["top"]);
    EXPECT_EQ(Board(server.port, a, kMath).body, mathBefore.body);
}

TEST(Server, RefusesASchemaNewerThanItKnows) {
    {
        // The block closes this connection before the server starts. The version is raised by a
        // step rather than set, so the same step down restores whatever it was.
        auto db = Db();
        db.Exec("UPDATE schema_version SET version = version + 100");
    }
    const std::string log = (stores->dir / "newer.log").string();
    // Set in the test process itself because Shell passes its environment on; it is removed again
    // right after the run.
    setenv("STACKRISE_REDIS_PASSWORD", stores->redisPassword.c_str(), 1);
    const int rc = Shell("STACKRISE_SERVER_POSTGRES='" + stores->env["STACKRISE_SERVER_POSTGRES"] + "' " +
                       STACKRISE_SERVER_BINARY + " --listen 127.0.0.1:" + std::to_string(FreePort()) + " --redis " +
                       stores->env["STACKRISE_REDIS_SINGLE"] + " >" + log + " 2>&1");
    unsetenv("STACKRISE_REDIS_PASSWORD");
    {
        // Put back before the results are checked, since every server started later would refuse
        // the shared database too.
        auto db = Db();
        db.Exec("UPDATE schema_version SET version = version - 100");
    }
    // main returns 1 when the stores cannot be used, while a wrong option ends with 2.
    EXPECT_EQ(rc, 1);
    EXPECT_NE(ReadFile(log).find("newer than this server's"), std::string::npos) << ReadFile(log);
}

TEST(Server, WrongOptionsAreNamedInOneLineBeforeAnythingOpens) {
    struct Case {
        std::string options, says;
    };
    // The options pass through a shell, so the quotes here are taken off before the server sees
    // them. 99999 has the right form but is above 65535, the highest port.
    const std::vector<Case> cases = {
        {"--listen 127.0.0.1", "--listen takes host:port"},
        {"--listen 127.0.0.1:99999", "--listen takes host:port"},
        {"--redis ,", "--redis names no node"},
        {"--postgres 'dbname=stackrise password=hunter2'", "holds a password"},
        {"--postgres \"dbname='unclosed\"", "not valid"},
        {"--threads 0", "--threads"},
    };
    for (const Case& c : cases) {
        const std::string out = (stores->dir / "options.log").string();
        // No stores are named, since the options are refused before any connection is tried. Each
        // case overwrites the output of the one before.
        EXPECT_EQ(Shell(std::string(STACKRISE_SERVER_BINARY) + " " + c.options + " >" + out + " 2>&1"), 2) << c.options;
        const std::string said = ReadFile(out);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.options << ": " << said;
        // The message may say that there is a password but must not repeat it.
        EXPECT_EQ(said.find("hunter2"), std::string::npos) << said;
    }
}

}  // namespace
