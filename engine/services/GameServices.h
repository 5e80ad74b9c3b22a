// The local stand-ins of the outside services a game reports to: a game-services client
// (sign-in, achievements, leaderboards and their screens), the in-app review flow and
// analytics. The host makes one for the whole run and attaches it to the engine; scenes
// reach it through engine.services.
//
// Sign-in succeeds unless the host says the run is offline. Answers arrive as callbacks in a
// later frame of the scene that asked, through its scheduler, so a scene that is replaced in
// the meantime never hears back. Records are kept in the player's prefs.db (ServiceRecords);
// the screens are the running scene's own (ServiceScreenHost).
//
// Connected to a server (Connect), the same calls also go online: the first sign-in asks the
// server for a player of its own, kept in prefs.db; scores that come with the replay of their
// game, achievement progress and level events wait in prefs.db's outbox and leave in order,
// one at a time, until the server has answered each. Answers are handed to the main thread by
// Pump, which the engine calls every frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/ReviewService.h"
#include "engine/services/ServiceRecords.h"

namespace eng {

class Engine;
class HttpTransport;
class ServiceScreenHost;

// A leaderboard as the server shares it: its top rows and the rows around the player's own.
struct SharedRow {
    std::int64_t rank = 0;
    std::string name;  // as the player set it; plain text, never markup
    std::int64_t score = 0;
    bool mine = false;
};
struct SharedBoard {
    std::vector<SharedRow> top;
    std::vector<SharedRow> around;
    std::optional<std::int64_t> myRank;
};

class GameServices {
public:
    using Callback = std::function<void(bool success)>;

    static constexpr const char* kAnalyticsFile = "analytics.jsonl";
    // How long the stand-in takes to answer a sign-in, and a review request.
    static constexpr double kSignInSeconds = 0.3;
    static constexpr double kReviewRequestSeconds = 0.1;
    // The largest replay sent with a score: what the server takes.
    static constexpr std::size_t kMaxReplayBytes = 1u << 20;

    // Records in dataDir/prefs.db, which the preference store must have opened first, and
    // events in dataDir/analytics.jsonl. Records that cannot be opened are kept in memory for
    // the run, with one logged error.
    static std::unique_ptr<GameServices> Open(const std::filesystem::path& dataDir, bool offline);
    // Records in memory; analytics only into analyticsFile when one is given.
    static std::unique_ptr<GameServices> InMemory(bool offline = false, std::filesystem::path analyticsFile = {});

    GameServices(std::unique_ptr<ServiceRecords> records, std::filesystem::path analyticsFile, bool offline);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Goes online: serverUrl as CheckServerUrl gives it back. Ignored while offline.
    void Connect(const std::string& serverUrl, std::unique_ptr<HttpTransport> transport);
    bool online() const { return online_ != nullptr; }
    // Hands the server's answers that have arrived to their callbacks, and retries the outbox
    // when it is time. Main thread only.
    void Pump();
    // The replay of a game that ended (its file's bytes): a score reported for that game's
    // board goes to the server with it, as its proof. The boards say which games they take.
    // The newest few are kept, and the best of each mode.
    void KeepGame(const std::string& scene, const std::string& mode, std::int64_t score, std::string replayBytes);
    // mode "" takes any mode of the scene.
    void DefineBoardGame(const std::string& board, const std::string& scene, const std::string& mode);
    // The board as last read from the server, while online.
    const SharedBoard* Shared(const std::string& board) const;
    // Changes whenever a shared board has been read afresh.
    std::uint64_t sharedVersion() const { return sharedVersion_; }
    // Reports that wait for the server.
    int Queued() const;
    // Seconds before the outbox is tried again after the server could not be reached.
    double retrySeconds = 10;

    // Serves this engine: sets engine.services and answers through its running scene.
    // Unattached, callbacks are called at once.
    void Attach(Engine& engine);

    // The identifiers the game is configured with. Once given, a report to any other
    // identifier fails, as it would with the real service.
    void DefineAchievements(const std::vector<std::string>& ids);
    void DefineLeaderboards(const std::vector<std::string>& ids);

    // --- the game-services client ---
    // Makes it the platform's player-services provider (once per scene load is fine).
    void Activate();
    bool activated() const { return activated_; }
    bool offline() const { return offline_; }
    // Signed in for the rest of the run once a sign-in succeeded. Online, the first sign-in
    // needs the server's answer; a device that has its player signs in with the server away.
    bool IsAuthenticated() const { return authenticated_; }
    void Authenticate(Callback done);
    // Online, done hears true once the server took the report or it waits in the outbox, and
    // false when the server refused it (a 4xx answer; after a 401, which refuses the player's
    // sign-in rather than the report, the report still waits).
    // progress in percent; 100 unlocks. Fails while not signed in.
    void ReportProgress(const std::string& achievementId, double progress, Callback done);
    // Keeps the board's best. Fails while not signed in.
    void ReportScore(std::int64_t score, const std::string& leaderboardId, Callback done);
    // The service's own screens, shown by the running scene.
    void ShowAchievementsUI();
    void ShowLeaderboardUI();

    // What the screens show.
    AchievementRecord Achievement(const std::string& id) const { return records_->Achievement(id); }
    std::optional<LeaderboardRecord> Best(const std::string& board) const { return records_->Best(board); }
    ServiceRecords& records() { return *records_; }

    // --- the in-app review ---
    // A new review client for one request; it stays valid until the next one is made.
    ReviewService& CreateReviewManager();

    // --- analytics ---
    Analytics& analytics() { return analytics_; }

    // Unix seconds stamped on records; the system clock unless a test sets another.
    std::function<std::int64_t()> clock;

    // Runs fn after delaySeconds in the running scene, or at once without one.
    void Later(double delaySeconds, std::function<void()> fn);
    // The running scene's screens, if it has any.
    ServiceScreenHost* ScreenHost() const;

private:
    struct Online;
    struct BoardGame {
        std::string scene, mode;
    };
    std::uint64_t Ticket();
    void Deliver(std::uint64_t ticket, const Callback& done, bool ok);
    void SignInOnline(Callback done);
    void Queue(const std::string& path, const std::string& body, const std::string& key, Callback done);
    void Flush();
    void ReadBoards();

    std::unique_ptr<Online> online_;
    std::map<std::string, BoardGame> boardGames_;
    std::uint64_t sharedVersion_ = 0;
    std::uint64_t nextTicket_ = 1;
    std::unique_ptr<ServiceRecords> records_;
    Analytics analytics_;
    std::unique_ptr<ReviewService> review_;
    Engine* engine_ = nullptr;
    std::set<std::string> achievementIds_;
    std::set<std::string> leaderboardIds_;
    bool offline_ = false;
    bool activated_ = false;
    bool authenticated_ = false;
};

}  // namespace eng
