// What the game-service stand-ins remember between launches: achievement progress, the best
// score of each leaderboard and the ratings given in the review prompt. They live in the
// player's prefs.db beside the preference table, in tables of their own:
//   achievements(id TEXT PRIMARY KEY, unlocked INTEGER NOT NULL, progress INTEGER NOT NULL)
//   leaderboard(board TEXT PRIMARY KEY, score INTEGER NOT NULL, time INTEGER NOT NULL)
//   reviews(stars INTEGER NOT NULL, time INTEGER NOT NULL)
//   services_player(server TEXT PRIMARY KEY, player TEXT NOT NULL, secret TEXT NOT NULL)
//   services_outbox(seq INTEGER PRIMARY KEY, server TEXT NOT NULL, path TEXT NOT NULL,
//                   body TEXT NOT NULL, key TEXT, sent INTEGER NOT NULL)
// The outbox holds what the online services have still to send, oldest first; a report that
// has a key stays, emptied, once sent, so the same report is not sent twice.
// read and written through a second connection, so the preference store never sees them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace eng {

// The records cannot be opened at all; the message names the file and what went wrong.
class ServiceRecordsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AchievementRecord {
    std::string id;
    bool unlocked = false;
    int progress = 0;  // percent, 0 to 100
};

// The sign-in a server gave this device. The secret is the player's password there: never
// logged or shown.
struct ServerPlayer {
    std::string player;
    std::string secret;
};

struct OutboxRow {
    std::int64_t seq = 0;
    std::string path;  // the server's resource, "/v1/scores"
    std::string body;  // JSON
};

struct LeaderboardRecord {
    std::string board;
    std::int64_t score = 0;
    std::int64_t time = 0;  // Unix seconds of the report that set it
};

class ServiceRecords {
public:
    // Opens the database the preference store has already opened and checked. A services
    // table of the wrong shape, or holding values of the wrong kind, is renamed to
    // <table>_damaged_<time> with one logged warning and started afresh: nothing stored is
    // deleted. Throws ServiceRecordsError when the file is missing or cannot be used.
    static std::unique_ptr<ServiceRecords> OpenFile(const std::filesystem::path& dbFile);
    // Records that last as long as the object: tests and runs without a data folder.
    static std::unique_ptr<ServiceRecords> InMemory();

    ~ServiceRecords();
    ServiceRecords(const ServiceRecords&) = delete;
    ServiceRecords& operator=(const ServiceRecords&) = delete;

    // Never reported: locked at 0.
    AchievementRecord Achievement(const std::string& id) const;
    // Every achievement reported so far, by id.
    std::vector<AchievementRecord> Achievements() const;
    // Keeps the highest progress reported; 100 unlocks for good. False when it was not stored.
    bool ReportProgress(const std::string& id, int progress);

    std::optional<LeaderboardRecord> Best(const std::string& board) const;
    // Keeps the board's best: a lower score leaves it as it is. False when it was not stored.
    bool ReportScore(const std::string& board, std::int64_t score, std::int64_t time);

    int ReviewCount() const;
    bool AddReview(int stars, std::int64_t time);

    std::optional<ServerPlayer> Player(const std::string& server) const;
    bool StorePlayer(const std::string& server, const ServerPlayer& player);

    // Queues a report for the server; 0 when one with the same key is queued or was sent
    // already, -1 when it could not be stored.
    std::int64_t Enqueue(const std::string& server, const std::string& path, const std::string& body,
                         const std::string& key);
    std::optional<OutboxRow> NextToSend(const std::string& server) const;
    int PendingCount(const std::string& server) const;
    // Done with a row: delivered (its key remembered) or refused by the server.
    bool MarkSent(std::int64_t seq);
    bool Drop(std::int64_t seq);

    // Where they are kept ("" in memory).
    const std::filesystem::path& path() const { return path_; }

private:
    ServiceRecords(sqlite3* db, std::filesystem::path path);
    void PrepareTables();
    std::string Where() const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace eng
