// The online game services against a small server of the test's own on loopback: the first
// sign-in and the player it keeps, scores that go with their replay, the outbox that keeps
// reports in order through a server that is away and a restart of the game, answers handed
// to the main thread only, the server's refusals, the shared boards, and no secret in the log.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpTransport.h"
#include "engine/services/ServerUrl.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/GPGSIds.h"
#include "game/stackrise/StackriseScene.h"
#include "support/SceneHarness.h"
#include "support/TempDir.h"

namespace {
using Json = nlohmann::json;

// Reused by the fake sign-in answer, by players stored ahead of time and by the expected
// Authorization header, so those places must agree on the same pair.
constexpr const char* kPlayer = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "s3cr3t-Tok_enAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
// Made of word characters only, because the leaderboard route below matches the name with \w+.
constexpr const char* kBoard = "leaderboard_zorvu_classic_leaderboard";

// One request as Record saw it. The auth field stays empty when the request carried no
// Authorization header.
struct Seen {
    std::string method, path, auth, body;
};

// Answers as the services server would; status(path) picks another answer for a path.
class FakeServer {
public:
    // Port 0 lets the system choose; a given port brings the server up at an address the test
    // already knows. Binding happens here, before the thread starts, so port_ is settled when the
    // constructor returns. The closing loop waits until the server is running, so a test can
    // connect at once. If the bind fails, port_ is -1 and the loop is skipped.
    explicit FakeServer(int port = 0) {
        svr_.Post("/v1/players", [this](const httplib::Request& rq, httplib::Response& rs) {
            // Recording comes first in each handler, so a request shows up in seen() even when its
            // answer is held back or overridden.
            Record(rq);
            if (Override(rq, rs)) return;
            rs.status = 201;
            rs.set_content(Json{{"player", kPlayer}, {"secret", kSecret}}.dump(), "application/json");
        });
        auto post = [this](const httplib::Request& rq, httplib::Response& rs) {
            Record(rq);
            // Parks the request until Release. The wait gives up mutex_ while it sleeps, so seen()
            // and other requests go on working. The inner block matters: Override locks the same
            // non-recursive mutex, so the lock must be gone before it is called.
            if (hold) {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait(lock, [this] { return !hold; });
            }
            if (Override(rq, rs)) return;
            if (rq.path == "/v1/events") {
                rs.status = 204;
                return;
            }
            rs.status = 200;
            // A score gets a fixed verdict; an achievement gets its own body back.
            rs.set_content(rq.path == "/v1/scores" ? R"({"status":"verified","rank":3})" : rq.body, "application/json");
        };
        svr_.Post("/v1/scores", post);
        svr_.Post("/v1/achievements", post);
        svr_.Post("/v1/events", post);
        svr_.Get(R"(/v1/leaderboards/(\w+))", [this](const httplib::Request& rq, httplib::Response& rs) {
            Record(rq);
            rs.status = 200;
            rs.set_content(board, "application/json");
        });
        svr_.set_tcp_nodelay(true);
        // Both branches end in a usable port or -1, which url() would print as it is, so a test
        // that asks for a fixed port checks port() first.
        port_ = port ? (svr_.bind_to_port("127.0.0.1", port) ? port : -1) : svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (port_ > 0 && !svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order counts. A handler still parked by hold would keep the listening thread from
    // ending, so it is released first; then the server stops, and the join makes sure no handler
    // touches the members while they are destroyed.
    ~FakeServer() {
        Release();
        svr_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy taken under the lock, so a test can index it while handlers keep appending.
    // Two calls in a row may differ in length.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const Seen& s : seen()) out.push_back(s.path);
        return out;
    }
    // Replaces the answer for later requests to exactly this path, and may be called again
    // mid-test, as when a 503 turns into a 200. Leaderboard requests do not look here; they use
    // board.
    void Answer(const std::string& path, int status, std::string body) {
        std::lock_guard<std::mutex> lock(mutex_);
        overrides_[path] = {status, std::move(body)};
    }
    void Release() {
        {
            // The flag changes under the mutex so that a handler between its check of hold and its
            // sleep cannot miss the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            hold = false;
        }
        released_.notify_all();
    }

    // Atomic because tests set it directly and the report handler first reads it without the lock.
    std::atomic<bool> hold{false};
    // Read by the server's thread without a lock, so a test sets it before the services ask for a
    // board.
    std::string board = "{}";

private:
    void Record(const httplib::Request& rq) {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back({rq.method, rq.path, rq.get_header_value("Authorization"), rq.body});
    }
    // Returns true when it has filled in the response, and the handler must then return without
    // writing its own.
    bool Override(const httplib::Request& rq, httplib::Response& rs) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = overrides_.find(rq.path);
        if (it == overrides_.end()) return false;
        rs.status = it->second.first;
        rs.set_content(it->second.second, "application/json");
        return true;
    }

    httplib::Server svr_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<Seen> seen_;
    std::map<std::string, std::pair<int, std::string>> overrides_;
};

// A port nobody listens on: the server is away.
int ClosedPort() {
    // Binding with port 0 makes the system pick a free port, and getsockname reads back which one.
    // The socket never listens and is closed at once, so a connection to the port is refused, and
    // a FakeServer can bind the same number later.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Every line the services log, to look for the secret in.
struct LogCapture {
    std::vector<std::string> lines;
    std::mutex mutex;
    // Put back by the destructor, since the sink installed here captures this object and must not
    // be called after it is gone.
    eng::Log::Sink previous;
    LogCapture() {
        previous = eng::Log::SetSink([this](eng::LogLevel, std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
        // Lets Info lines through too, so a search for the secret covers more than warnings.
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    }
    ~LogCapture() {
        eng::Log::SetSink(previous);
        eng::Log::SetMinimumLevel(eng::LogLevel::Warning);
    }
    bool Any(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

// A player's data folder with its store, and the services opened on it.
struct Device {
    // Declared first so that it is destroyed last, after the services and the store that work
    // inside the folder.
    TempDir dir;
    std::unique_ptr<eng::Prefs> prefs;
    std::unique_ptr<eng::GameServices> services;

    Device() : prefs(std::make_unique<eng::Prefs>(eng::Prefs::OpenFile(dir.path()))) {}
    // Opens the services as a launch of the game does; a second call is the next launch.
    eng::GameServices& Launch(const std::string& url) {
        // The old services must be gone before new ones open the same folder; assigning straight
        // away would have both alive at once. A reference from an earlier Launch dangles from here
        // on.
        services.reset();
        services = eng::GameServices::Open(dir.path(), false);
        // Ties the board to a game and mode: a score reported to kBoard is matched with games kept
        // under "Stackrise" and "rising".
        services->DefineBoardGame(kBoard, "Stackrise", "rising");
        // Keeps retries quick for the tests. A test that wants none during its run raises the
        // value after Launch returns.
        services->retrySeconds = 0.05;
        services->Connect(url, eng::MakeHttpTransport());
        return *services;
    }
    // Stores the player through short-lived services that are closed on return, so it belongs
    // before Launch. The record is keyed by the server's address, so the same string must be
    // passed to Launch. Signing in then sends no request, and the first entry in seen() is the
    // first report.
    void KnownPlayer(const std::string& url) {
        auto s = eng::GameServices::Open(dir.path(), false);
        s->records().StorePlayer(url, {kPlayer, kSecret});
    }
};

// Runs Pump on the calling thread, which is where callbacks fire, and checks the condition after
// each round. The last check after the deadline gives a condition that has just come true its
// chance. With a condition that is always false it simply pumps for the given time: 0.2 means 200
// ms, used to show that nothing more happens.
bool PumpUntil(eng::GameServices& s, const std::function<bool()>& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        s.Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// False covers both a refused sign-in and one that gave no answer within the five seconds.
bool SignIn(eng::GameServices& s) {
    std::optional<bool> result;
    s.Authenticate([&](bool ok) { result = ok; });
    return PumpUntil(s, [&] { return result.has_value(); }) && *result;
}

// Collects six bits per character and emits a byte whenever eight are ready. For "TWFu", T is 19
// and W is 22: value becomes 19 * 64 + 22 = 1238 with 12 bits, and 1238 >> 4 is 77, the letter M,
// leaving 4 bits for the next byte.
std::string Base64Decode(const std::string& in) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(digits, c);
        // Stops at the padding or at any character outside the alphabet. The zero byte needs its
        // own test because strchr finds the terminator of digits.
        if (!p || c == '\0') break;
        value = (value << 6) | static_cast<int>(p - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The mask drops the higher bits, which belong to bytes already written.
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

TEST(ServicesOnlineSignIn, FirstLaunchGetsAPlayerKeptForTheNextWithoutTheSecretInTheLog) {
    // Declared before the server and the device, so it outlives them and also catches what they
    // log while shutting down.
    LogCapture log;
    FakeServer server;
    Device device;
    ASSERT_TRUE(SignIn(device.Launch(server.url())));
    EXPECT_TRUE(device.services->IsAuthenticated());
    auto stored = device.services->records().Player(server.url());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->player, kPlayer);
    EXPECT_EQ(stored->secret, kSecret);
    // Nobody but the owner may have any right on the store; the owner's own rights are not
    // checked.
    const auto perms = std::filesystem::status(device.dir.path() / "prefs.db").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

    // The next launch signs in as the same player and asks for no other.
    ASSERT_TRUE(SignIn(device.Launch(server.url())));
    // A known player signs in without a request, so a report is needed to show which player the
    // second launch uses. Two requests in total mean one registration and this report.
    device.services->ReportProgress("achievement_zorvu", 100, {});
    ASSERT_TRUE(PumpUntil(*device.services, [&] { return server.seen().size() == 2; }));
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/v1/players", "/v1/achievements"}));
    EXPECT_EQ(server.seen()[1].auth, std::string("Bearer ") + kPlayer + ":" + kSecret);
    EXPECT_FALSE(log.Any(kSecret));
}

TEST(ServicesOnlineSignIn, ARefusalOrNoServerFailsTheFirstSignIn) {
    FakeServer server;
    server.Answer("/v1/players", 429, R"({"error":"too many new players from this address"})");
    LogCapture log;
    // One address answers with a refusal and the other does not answer at all. Each gets a fresh
    // Device, so no stored player can let the sign-in succeed.
    for (const std::string& url : {server.url(), "http://127.0.0.1:" + std::to_string(ClosedPort())}) {
        Device device;
        EXPECT_FALSE(SignIn(device.Launch(url))) << url;
        EXPECT_FALSE(device.services->IsAuthenticated());
        EXPECT_FALSE(device.services->records().Player(url));
    }
    // The line joins the status with the error text taken from the JSON body.
    EXPECT_TRUE(log.Any("sign-in failed, the server answered 429: too many new players from this address"));
}

TEST(ServicesOnlineScores, AScoreGoesWithTheReplayOfItsGameAndTheToken) {
    FakeServer server;
    Device device;
    eng::GameServices& s = device.Launch(server.url());
    ASSERT_TRUE(SignIn(s));
    // The explicit length keeps the zero byte in the middle, where a plain C string would end
    // after five characters. 23 counts the literal's 22 characters and its terminating zero, so
    // the replay must survive with arbitrary bytes.
    const std::string replay("SRPL\x01\x00\xff binary \n bytes", 23);
    // Same score but another mode: if the match went by score alone, the wrong replay could be
    // sent.
    s.KeepGame("Stackrise", "static", 640, "other mode");
    s.KeepGame("Stackrise", "rising", 640, replay);
    std::optional<bool> answered;
    s.ReportScore(640, kBoard, [&](bool ok) { answered = ok; });
    ASSERT_TRUE(PumpUntil(s, [&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    // A score no kept game proves stays on this device; the same game again is not resent.
    s.ReportScore(900, kBoard, {});
    s.ReportScore(640, kBoard, {});
    // Leaves time for an unwanted request to arrive before the count of two, sign-in and first
    // score, is checked.
    PumpUntil(s, [] { return false; }, 0.2);

    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/v1/scores");
    EXPECT_EQ(seen[1].auth, std::string("Bearer ") + kPlayer + ":" + kSecret);
    Json body = Json::parse(seen[1].body);
    EXPECT_EQ(body["board"], kBoard);
    EXPECT_EQ(body["score"], 640);
    EXPECT_EQ(Base64Decode(body["replay"]), replay);
    // The unproven 900 still counts as the best on this device, while the empty queue shows it was
    // not left waiting to be sent.
    EXPECT_EQ(s.Best(kBoard)->score, 900);
    EXPECT_EQ(s.Queued(), 0);
}

TEST(ServicesOnlineScores, TheBestGameOfAModeOutlastsNewerOnes) {
    FakeServer server;
    Device device;
    eng::GameServices& s = device.Launch(server.url());
    ASSERT_TRUE(SignIn(s));
    s.KeepGame("Stackrise", "rising", 900, "the best game");
    // Odd rounds go to "rising" and even ones to "static", with scores 100 to 119. So 101 is the
    // oldest newer game of the board's mode and 119, "game 19", the latest.
    for (int i = 0; i < 20; ++i) s.KeepGame("Stackrise", i % 2 ? "rising" : "static", 100 + i, "game " + std::to_string(i));
    s.ReportScore(900, kBoard, {});
    s.ReportScore(101, kBoard, {});  // the oldest of the newer ones is gone
    s.ReportScore(119, kBoard, {});
    // Three requests: the sign-in, 900 and 119. Had 101 been sent as well, it would have come
    // before 119 and the check of seen[2] would find the wrong replay.
    ASSERT_TRUE(PumpUntil(s, [&] { return server.seen().size() == 3 && s.Queued() == 0; }));
    auto seen = server.seen();
    EXPECT_EQ(Base64Decode(Json::parse(seen[1].body)["replay"]), "the best game");
    EXPECT_EQ(Base64Decode(Json::parse(seen[2].body)["replay"]), "game 19");
}

TEST(ServicesOnlineOutbox, ReportsMadeWhileAwayArriveInOrderAfterARestart) {
    Device device;
    // Chosen before any server exists, because the player is stored under this address and the
    // later server must come up at the same one.
    const int port = ClosedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    device.KnownPlayer(url);
    {
        eng::GameServices& s = device.Launch(url);
        ASSERT_TRUE(SignIn(s));  // a known player signs in with the server away
        s.KeepGame("Stackrise", "rising", 300, "game one");
        int answers = 0;
        auto count = [&](bool ok) { answers += ok ? 1 : 0; };
        s.ReportProgress("achievement_500_points", 40, count);
        s.ReportScore(300, kBoard, count);
        s.analytics().LogEvent("next_level", {{"level_index", 3}});
        s.ReportProgress("achievement_500_points", 100, count);
        // The three reports with a callback hear true although nothing was delivered: a report
        // that waits in the outbox counts as accepted. The event has no callback, hence three
        // answers but four queued entries.
        ASSERT_TRUE(PumpUntil(s, [&] { return answers == 3; }));
        EXPECT_EQ(s.Queued(), 4);
    }
    FakeServer server(port);
    // Port -1 here would mean the address could not be bound again, which is better caught now
    // than as a timeout below.
    ASSERT_EQ(server.port(), port);
    eng::GameServices& s = device.Launch(url);
    ASSERT_TRUE(SignIn(s));
    ASSERT_TRUE(PumpUntil(s, [&] { return s.Queued() == 0; }));
    auto seen = server.seen();
    ASSERT_EQ(server.paths(), (std::vector<std::string>{"/v1/achievements", "/v1/scores", "/v1/events",
                                                         "/v1/achievements"}));
    // The 40 and the later 100 for the same achievement arrive as separate reports, in the order
    // they were made, and are not merged into one.
    EXPECT_EQ(Json::parse(seen[0].body)["progress"], 40);
    EXPECT_EQ(Json::parse(seen[2].body), Json::parse(R"({"name":"next_level","params":{"level_index":3}})"));
    EXPECT_EQ(Json::parse(seen[3].body)["progress"], 100);
    // The device is declared before the server, so without this line it would be destroyed after
    // it.
    device.services.reset();  // before the server, which would wait out the open connection
}

TEST(ServicesOnlineOutbox, AReportInFlightWhenTheGameStopsIsSentAgain) {
    FakeServer server;
    Device device;
    device.KnownPlayer(server.url());
    {
        eng::GameServices& s = device.Launch(server.url());
        ASSERT_TRUE(SignIn(s));
        server.hold = true;  // the server takes the report and has not answered yet
        s.ReportProgress("achievement_zorvu", 100, {});
        // The request is recorded before it is held, so this tells that the server has the report
        // while the services have no answer yet.
        ASSERT_TRUE(PumpUntil(s, [&] { return server.seen().size() == 1; }));
        // Closes the services in that state. With no answer received, the report has to stay in
        // the stored outbox.
        device.services.reset();
    }
    server.Release();
    eng::GameServices& s = device.Launch(server.url());
    ASSERT_TRUE(SignIn(s));
    ASSERT_TRUE(PumpUntil(s, [&] { return s.Queued() == 0; }));
    // The same report arrives twice: delivery is at least once, so the server may see repeats.
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/v1/achievements", "/v1/achievements"}));
}

TEST(ServicesOnlineOutbox, RefusalsFailTheReportAndServerTroubleKeepsItWaiting) {
    // 400 and 422 are final: the callback hears false and the report leaves the outbox. 429 and
    // the 5xx codes are passing trouble: the callback hears true and the report waits for another
    // try.
    struct Case {
        int status;
        bool answer;   // what the report's callback hears
        bool waits;    // still in the outbox afterwards
    };
    for (Case c : {Case{400, false, false}, Case{422, false, false}, Case{500, true, true}, Case{503, true, true},
                   Case{429, true, true}}) {
        SCOPED_TRACE(c.status);
        FakeServer server;
        server.Answer("/v1/achievements", c.status, R"({"error":"no such achievement"})");
        Device device;
        device.KnownPlayer(server.url());
        eng::GameServices& s = device.Launch(server.url());
        // Long enough that no second try falls within the test; with the short delay from Launch,
        // the list of paths would hold repeated achievements.
        s.retrySeconds = 60;
        ASSERT_TRUE(SignIn(s));
        std::optional<bool> first;
        s.ReportProgress("achievement_zorvu", 100, [&](bool ok) { first = ok; });
        // Queued behind the achievement to show order: it must wait while the achievement waits,
        // and go out once that has been refused.
        s.analytics().LogEvent("restart_level", {{"level_index", 1}});
        ASSERT_TRUE(PumpUntil(s, [&] { return first.has_value(); }));
        EXPECT_EQ(*first, c.answer);
        if (c.waits) {
            // Nothing after it overtakes it.
            PumpUntil(s, [] { return false; }, 0.1);
            EXPECT_EQ(server.paths(), (std::vector<std::string>{"/v1/achievements"}));
            EXPECT_EQ(s.Queued(), 2);
        } else {
            ASSERT_TRUE(PumpUntil(s, [&] { return s.Queued() == 0; }));
            EXPECT_EQ(server.paths(), (std::vector<std::string>{"/v1/achievements", "/v1/events"}));
        }
    }
}

TEST(ServicesOnlineOutbox, ServerTroubleIsRetriedUntilItIsDelivered) {
    FakeServer server;
    server.Answer("/v1/scores", 503, R"({"error":"busy"})");
    Device device;
    device.KnownPlayer(server.url());
    eng::GameServices& s = device.Launch(server.url());
    ASSERT_TRUE(SignIn(s));
    s.KeepGame("Stackrise", "rising", 10, "g");
    s.ReportScore(10, kBoard, {});
    // A second request means at least one retry took place after the first 503, and the report
    // must still be queued at that point.
    ASSERT_TRUE(PumpUntil(s, [&] { return server.seen().size() >= 2; }));
    EXPECT_EQ(s.Queued(), 1);
    // Any further try now gets a 200, and a "duplicate" status also counts as delivered and
    // empties the outbox.
    server.Answer("/v1/scores", 200, R"({"status":"duplicate"})");
    ASSERT_TRUE(PumpUntil(s, [&] { return s.Queued() == 0; }));
}

TEST(ServicesOnlineThreads, AnswersReachTheirCallbacksOnlyThroughPumpOnItsThread) {
    FakeServer server;
    Device device;
    device.KnownPlayer(server.url());
    eng::GameServices& s = device.Launch(server.url());
    ASSERT_TRUE(SignIn(s));
    std::atomic<int> calls{0};
    std::thread::id where;
    s.ReportProgress("achievement_zorvu", 100, [&](bool) {
        where = std::this_thread::get_id();
        ++calls;
    });
    // The server has answered; nothing is called until the game's thread asks.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without calling Pump on purpose, since pumping would deliver the answer this test
    // wants to see held back.
    while (server.seen().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The request is recorded before its answer is written, so the extra time lets the answer
    // reach the services.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(PumpUntil(s, [&] { return calls == 1; }));
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(ServicesOnlineThreads, AnAnswerForAReplacedSceneIsDeliveredButNotCalledBack) {
    FakeServer server;
    auto services = eng::GameServices::InMemory();
    services->records().StorePlayer(server.url(), {kPlayer, kSecret});
    services->Connect(server.url(), eng::MakeHttpTransport());
    SceneHarness h("EngineTest");
    // From here the engine's steps drive the services, so the test steps the harness and does not
    // call Pump itself.
    services->Attach(h.engine);
    h.engine.LoadSceneNow("EngineTest");
    services->Authenticate({});
    h.StepSeconds(0.5);
    ASSERT_TRUE(services->IsAuthenticated());
    int calls = 0;
    // Keeps the first two reports unanswered until the scene has been replaced. The wait below
    // does not step the engine either.
    server.hold = true;
    services->ReportProgress("achievement_zorvu", 100, [&](bool) { ++calls; });
    services->ReportProgress("achievement_500_points", 100, [&](bool) { ++calls; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.seen().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Loading the same scene by name again still counts as replacing it.
    h.engine.LoadSceneNow("EngineTest");
    // Asked by the new scene: this one is called back.
    services->ReportProgress("achievement_1000_points", 100, [&](bool) { calls += 10; });
    server.Release();
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (services->Queued() > 0 && std::chrono::steady_clock::now() < deadline) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more step for a callback that may still be due after the queue has emptied.
    h.Step();
    EXPECT_EQ(services->Queued(), 0);
    // The new scene's callback adds 10 and the old ones add 1 each, so 11 or 12 would show that a
    // replaced scene was called.
    EXPECT_EQ(calls, 10);
}

TEST(ServicesOnlineBoards, TheSharedBoardMarksThePlayersOwnRowsAndCleansNames) {
    FakeServer server;
    // Rows in "top" carry a player id, so the player's own row can be told by it. Rows in "around"
    // have none, and are matched through the rank in "me": rank 2 is marked and rank 1 is not.
    server.board = Json{{"board", kBoard},
                        {"top",
                         {{{"rank", 1}, {"name", "Ada"}, {"score", 5120}, {"player", "ffffffffffffffffffffffffffffffff"}},
                          {{"rank", 2}, {"name", "me\n\x1b[31m"}, {"score", 4000}, {"player", kPlayer}}}},
                        {"me", {{"rank", 2}, {"score", 4000}}},
                        {"around", {{{"rank", 1}, {"name", "Ada"}, {"score", 5120}}, {{"rank", 2}, {"name", "me"}, {"score", 4000}}}}}
                       .dump();
    Device device;
    device.KnownPlayer(server.url());
    eng::GameServices& s = device.Launch(server.url());
    s.DefineLeaderboards({kBoard});
    ASSERT_TRUE(SignIn(s));
    EXPECT_EQ(s.Shared(kBoard), nullptr);
    // A change of version is the sign that an answer has come in; until the first one, Shared
    // returns nullptr.
    const auto before = s.sharedVersion();
    s.ShowLeaderboardUI();
    ASSERT_TRUE(PumpUntil(s, [&] { return s.sharedVersion() != before; }));
    const eng::SharedBoard* b = s.Shared(kBoard);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->top.size(), 2u);
    EXPECT_FALSE(b->top[0].mine);
    EXPECT_TRUE(b->top[1].mine);
    // The newline and the escape byte are removed, while the printable "[31m" after them stays as
    // ordinary text.
    EXPECT_EQ(b->top[1].name, "me[31m");
    ASSERT_EQ(b->myRank, 2);
    EXPECT_TRUE(b->around[1].mine);
    EXPECT_FALSE(b->around[0].mine);
}

TEST(ServicesOnlineBoards, AnswersOfTheWrongShapeAreReadAsMissing) {
    const char* answers[] = {
        R"({"top":[{"rank":"1","score":null,"name":7,"player":false},3],"me":{"rank":"x"},"around":{}})",
        "not json", R"([1,2])", R"({"top":"none","me":5})"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        FakeServer server;
        server.board = answer;
        // The score's answer is malformed as well, yet its 200 status is enough for the report to
        // leave the outbox.
        server.Answer("/v1/scores", 200, R"({"status":7,"rank":"first"})");
        Device device;
        device.KnownPlayer(server.url());
        eng::GameServices& s = device.Launch(server.url());
        s.DefineLeaderboards({kBoard});
        ASSERT_TRUE(SignIn(s));
        s.KeepGame("Stackrise", "rising", 5, "g");
        s.ReportScore(5, kBoard, {});
        s.ShowLeaderboardUI();
        ASSERT_TRUE(PumpUntil(s, [&] { return server.seen().size() == 2 && s.Queued() == 0; }));
        // The board request is recorded before its answer arrives, so a little more pumping lets
        // the services read that answer.
        PumpUntil(s, [] { return false; }, 0.05);
        // Either outcome is fine: no board at all, or one whose unusable fields read as missing,
        // such as the rank "1" given as text, which becomes 0.
        if (const eng::SharedBoard* b = s.Shared(kBoard)) {
            for (const auto& row : b->top) EXPECT_EQ(row.rank, 0);
            EXPECT_TRUE(b->around.empty());
        }
    }
}

TEST(ServicesOnlineBoards, TheLeaderboardScreenShowsTheSharedRowsWithThePlayersOwnLit) {
    FakeServer server;
    Json top = Json::array();
    // The player is rank 11 of 12, far enough down that the screen has to leave a gap between the
    // first rows and the player's neighbourhood.
    for (int rank = 1; rank <= 12; ++rank)
        top.push_back({{"rank", rank}, {"name", "P" + std::to_string(rank)}, {"score", 1000 - rank},
                       {"player", rank == 11 ? kPlayer : "ffffffffffffffffffffffffffffffff"}});
    Json around = Json::array();
    for (int rank = 9; rank <= 12; ++rank) around.push_back({{"rank", rank}, {"name", "P" + std::to_string(rank)}, {"score", 1000 - rank}});
    server.board = Json{{"board", kBoard}, {"top", top}, {"me", {{"rank", 11}, {"score", 989}}}, {"around", around}}.dump();

    auto services = eng::GameServices::InMemory();
    services->records().StorePlayer(server.url(), {kPlayer, kSecret});
    services->Connect(server.url(), eng::MakeHttpTransport());
    SceneHarness h(kStackriseSceneName, 1, {{"Stage", 1}});
    services->Attach(h.engine);
    h.engine.LoadSceneNow(kStackriseSceneName);
    h.StepSeconds(2.6);  // signed in
    h.Tap("PostScoreOnLeaderBoard");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (h.TextOf("sharedTitle").empty() && std::chrono::steady_clock::now() < deadline) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(h.TextOf("sharedTitle"), "RISING: everyone's best");
    // The first rows of the top, a gap, then the player's own neighbourhood.
    std::vector<std::string> shown;
    // Nine rows: ranks 1 to 5, the gap in row 5, then ranks 10 to 12. The server also sends rank
    // 9, which is not shown, as only one neighbour on each side is.
    for (int i = 0; i < 9; ++i) shown.push_back(h.TextOf("shared" + std::to_string(i) + " who"));
    EXPECT_EQ(shown, (std::vector<std::string>{"1. P1", "2. P2", "3. P3", "4. P4", "5. P5", "...", "10. P10", "11. P11",
                                                "12. P12"}));
    // Compares with row 0 as the unlit colour, which works because rank 1 is not the player. Row 7
    // holds rank 11.
    auto lit = [&](int i) {
        auto* img = h.Obj("shared" + std::to_string(i))->GetComponent<eng::Image>();
        return img->color != h.Obj("shared0")->GetComponent<eng::Image>()->color;
    };
    EXPECT_TRUE(lit(7));
    EXPECT_FALSE(lit(6));
    EXPECT_FALSE(lit(8));
}

TEST(ServicesOnlineServer, OnlyHttpsOrThisMachineIsTaken) {
    struct Case {
        const char* url;
        const char* taken;  // nullptr: refused
    };
    for (Case c : {Case{"http://127.0.0.1:8420", "http://127.0.0.1:8420"},
                   Case{"HTTP://LocalHost:8420/", "http://localhost:8420"},
                   Case{"http://[::1]:9/api/", "http://[::1]:9/api"},
                   Case{"https://scores.example.org/stackrise", "https://scores.example.org/stackrise"},
                   Case{"http://scores.example.org", nullptr}, Case{"http://127.0.0.1.example.org", nullptr},
                   Case{"ftp://127.0.0.1", nullptr}, Case{"http://user@127.0.0.1", nullptr},
                   Case{"https://a.org/x?y=1", nullptr}, Case{"http://127.0.0.1:0", nullptr},
                   Case{"http://127.0.0.1:99999", nullptr}, Case{"https://", nullptr},
                   Case{"https://a.org/x y", nullptr}}) {
        std::string why;
        auto url = eng::CheckServerUrl(c.url, why);
        if (c.taken) {
            // If a good address is refused, value_or puts the reason into the failure message.
            EXPECT_EQ(url.value_or("refused: " + why), c.taken);
        } else {
            EXPECT_FALSE(url) << c.url;
            // A refusal must also explain itself, in words that name the services server.
            EXPECT_NE(why.find("services server"), std::string::npos) << why;
        }
    }
}

}  // namespace
