/*
 * Keeps achievements, best scores, reviews, server sign-ins and a queue of outgoing reports in
 * SQLite tables, either in an existing database file or in memory. Opening runs PrepareTables
 * first, which compares each table with its expected layout, moves a damaged one aside and creates
 * what is absent, so the later methods can rely on the columns. Each of those methods prepares its
 * own short-lived Stmt on the shared connection; opening errors are thrown, while later ones turn
 * into a plain return value. A queued report goes in through Enqueue, is read by NextToSend and
 * stays first in line until MarkSent or Drop is called with its seq.
 */
#include "engine/services/ServiceRecords.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// SQLite keeps the message of the latest call on a connection, so this must run before any further
// call on db, a ROLLBACK or close included.
std::string Message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One prepared statement, finalised whichever way the caller leaves.
class Stmt {
public:
    // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts. From then on ok_ is
    // sticky: Bind and Row do nothing once it is false, so callers can chain binds and test a
    // single time at the end.
    Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    bool ok() const { return ok_; }
    Stmt& Bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary string may be bound,
        // as Damage does with the table name.
        if (ok_) ok_ = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Stmt& Bind(int i, std::int64_t v) {
        if (ok_) ok_ = sqlite3_bind_int64(stmt_, i, v) == SQLITE_OK;
        return *this;
    }
    // True while there is a row; failed() tells an error from the end.
    bool Row() {
        if (!ok_) return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) ok_ = false;
        return false;
    }
    // A statement that yields no rows finishes in its first step, so one Row call carries out the
    // whole write; its false return is expected and ok_ holds the outcome.
    bool Run() {
        Row();
        return ok_;
    }
    bool failed() const { return !ok_; }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. NULL gives a null pointer and a count of 0, hence an empty string.
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// Name and type are spelled in lower case, since Damage lowers what it reads from the database
// before comparing.
struct Column {
    const char* name;
    const char* type;
    bool key;
};

// A services table as the game writes it; one found otherwise is moved aside.
struct ExpectedTable {
    const char* name;
    std::vector<Column> columns;
    const char* create;
    // Counts rows the game could not read back as they were meant.
    const char* badRows;
};

// The column list, CREATE text and badRows query of an entry describe the same table and must
// change together: a mismatch would make Damage reject a table the code has just created, and it
// would be set aside at the next opening. Column order counts as well.
const std::vector<ExpectedTable>& Tables() {
    static const std::vector<ExpectedTable> tables = {
        {"achievements",
         {{"id", "text", true}, {"unlocked", "integer", false}, {"progress", "integer", false}},
         "CREATE TABLE achievements(id TEXT PRIMARY KEY, unlocked INTEGER NOT NULL, progress INTEGER NOT NULL)",
         "SELECT count(*) FROM achievements WHERE typeof(id) <> 'text' OR typeof(unlocked) <> 'integer'"
         " OR typeof(progress) <> 'integer' OR unlocked NOT IN (0, 1) OR progress < 0 OR progress > 100"},
        {"leaderboard",
         {{"board", "text", true}, {"score", "integer", false}, {"time", "integer", false}},
         "CREATE TABLE leaderboard(board TEXT PRIMARY KEY, score INTEGER NOT NULL, time INTEGER NOT NULL)",
         "SELECT count(*) FROM leaderboard WHERE typeof(board) <> 'text' OR typeof(score) <> 'integer'"
         " OR typeof(time) <> 'integer'"},
        {"reviews",
         {{"stars", "integer", false}, {"time", "integer", false}},
         "CREATE TABLE reviews(stars INTEGER NOT NULL, time INTEGER NOT NULL)",
         "SELECT count(*) FROM reviews WHERE typeof(stars) <> 'integer' OR typeof(time) <> 'integer'"
         " OR stars < 1 OR stars > 5"},
        {"services_player",
         {{"server", "text", true}, {"player", "text", false}, {"secret", "text", false}},
         "CREATE TABLE services_player(server TEXT PRIMARY KEY, player TEXT NOT NULL, secret TEXT NOT NULL)",
         "SELECT count(*) FROM services_player WHERE typeof(server) <> 'text' OR typeof(player) <> 'text'"
         " OR typeof(secret) <> 'text'"},
        {"services_outbox",
         {{"seq", "integer", true},
          {"server", "text", false},
          {"path", "text", false},
          {"body", "text", false},
          {"key", "text", false},
          {"sent", "integer", false}},
         "CREATE TABLE services_outbox(seq INTEGER PRIMARY KEY, server TEXT NOT NULL, path TEXT NOT NULL,"
         " body TEXT NOT NULL, key TEXT, sent INTEGER NOT NULL, UNIQUE(server, key))",
         "SELECT count(*) FROM services_outbox WHERE typeof(server) <> 'text' OR typeof(path) <> 'text'"
         " OR typeof(body) <> 'text' OR typeof(key) NOT IN ('text', 'null') OR sent NOT IN (0, 1)"},
    };
    return tables;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool TableExists(sqlite3* db, const std::string& name) {
    Stmt q(db, "SELECT count(*) FROM sqlite_schema WHERE name = ?1");
    q.Bind(1, name);
    return q.Row() && q.Int(0) > 0;
}

// Empty when the table is as the game writes it; otherwise why it is not.
std::string Damage(sqlite3* db, const ExpectedTable& t) {
    Stmt info(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid");
    info.Bind(1, std::string(t.name));
    std::size_t n = 0;
    bool shapeOk = true;
    while (info.Row()) {
        if (n < t.columns.size()) {
            const Column& c = t.columns[n];
            // pk is the column's place within the primary key, counted from 1, and 0 outside it;
            // with single-column keys, 1 means the key.
            shapeOk = shapeOk && Lower(info.Text(0)) == c.name && Lower(info.Text(1)) == c.type &&
                      (info.Int(2) == 1) == c.key;
        }
        // Counting goes on past the expected columns so that an extra one shows up as a differing
        // n below, just as a lacking one does.
        ++n;
    }
    if (info.failed()) return "its columns cannot be read";
    if (!shapeOk || n != t.columns.size()) return "its columns are not the ones the game writes";
    Stmt bad(db, t.badRows);
    // A count(*) query yields one row even for an empty table, so no row here means an error.
    if (!bad.Row()) return "its rows cannot be read";
    if (std::int64_t count = bad.Int(0); count > 0) return std::to_string(count) + " of its rows hold values of the wrong kind";
    return "";
}

// Local time to the second. Two calls within one second give the same text, which is why
// PrepareTables still looks for a free name.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
    return buf;
}

}  // namespace

// Takes over the connection: the destructor closes it, so the caller must not. An empty path marks
// records held in memory.
ServiceRecords::ServiceRecords(sqlite3* db, fs::path path) : db_(db), path_(std::move(path)) {}

ServiceRecords::~ServiceRecords() { sqlite3_close_v2(db_); }

std::unique_ptr<ServiceRecords> ServiceRecords::OpenFile(const fs::path& dbFile) {
    // Never created here: an empty file of ours would look to the preference store like a
    // save without its table, and be moved aside at the next launch.
    std::error_code ec;
    if (!fs::is_regular_file(dbFile, ec))
        throw ServiceRecordsError("game-service records: " + Quoted(dbFile) + " does not exist yet");
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE the open fails if the file vanished after the check above,
    // instead of making an empty one.
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still hand back a connection, which holds the message and has to be
        // closed; the text is copied out first.
        std::string msg = Message(db);
        sqlite3_close_v2(db);
        throw ServiceRecordsError("game-service records: cannot open " + Quoted(dbFile) + ": " + msg);
    }
    // The preference store writes through its own connection; one waits briefly for the other.
    sqlite3_busy_timeout(db, 2000);
    // From here the object owns db, so an exception out of PrepareTables closes it on the way.
    std::unique_ptr<ServiceRecords> records(new ServiceRecords(db, dbFile));
    // Set before PrepareTables begins its transaction, because SQLite does not change this setting
    // inside one.
    Exec(db, "PRAGMA synchronous=NORMAL");
    records->PrepareTables();
    return records;
}

std::unique_ptr<ServiceRecords> ServiceRecords::InMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw ServiceRecordsError("game-service records: cannot open an in-memory database");
    }
    std::unique_ptr<ServiceRecords> records(new ServiceRecords(db, {}));
    records->PrepareTables();
    return records;
}

std::string ServiceRecords::Where() const { return path_.empty() ? "memory" : Quoted(path_); }

// Checks and repairs run in one transaction, so a failure halfway leaves the tables as they were.
// BEGIN IMMEDIATE takes the write lock up front, so another connection cannot write between the
// check of a table and its replacement.
void ServiceRecords::PrepareTables() {
    if (!Exec(db_, "BEGIN IMMEDIATE"))
        throw ServiceRecordsError("game-service records: cannot use " + Where() + ": " + Message(db_));
    // Does not return. The message is taken before ROLLBACK, which would overwrite it.
    auto fail = [this](const std::string& what) {
        std::string msg = Message(db_);
        Exec(db_, "ROLLBACK");
        throw ServiceRecordsError("game-service records: cannot " + what + " in " + Where() + ": " + msg);
    };
    for (const ExpectedTable& t : Tables()) {
        if (TableExists(db_, t.name)) {
            std::string damage = Damage(db_, t);
            if (damage.empty()) continue;
            std::string aside = std::string(t.name) + "_damaged_" + Stamp();
            // A table set aside earlier in the same second already has the plain name, so the next
            // tries end in _2, _3 and so on until one is free.
            for (int n = 2; TableExists(db_, aside); ++n) aside = std::string(t.name) + "_damaged_" + Stamp() + "_" + std::to_string(n);
            // Identifiers cannot be bound; both names are ours, never the player's or a file's.
            std::string rename = "ALTER TABLE \"" + std::string(t.name) + "\" RENAME TO \"" + aside + "\"";
            if (!Exec(db_, rename.c_str())) fail("move the damaged table " + std::string(t.name) + " aside");
            Log::Warning("game-service records: table " + std::string(t.name) + " in " + Where() + " is damaged (" +
                         damage + "); kept it as " + aside + " and started it afresh");
        }
        // Reached both for an absent table and for one just renamed, whose name is free again; a
        // sound table has left through continue.
        if (!Exec(db_, t.create)) fail("create table " + std::string(t.name));
    }
    if (!Exec(db_, "COMMIT")) fail("store the tables");
}

// An unknown id and a failed read both give a locked record at 0 percent; the failed read is also
// logged.
AchievementRecord ServiceRecords::Achievement(const std::string& id) const {
    Stmt q(db_, "SELECT unlocked, progress FROM achievements WHERE id = ?1");
    q.Bind(1, id);
    AchievementRecord r{id, false, 0};
    if (q.Row()) {
        r.unlocked = q.Int(0) != 0;
        r.progress = static_cast<int>(q.Int(1));
    } else if (q.failed()) {
        Log::Error("game-service records: cannot read achievement \"" + id + "\" from " + Where() + ": " + Message(db_));
    }
    return r;
}

// After an error partway through, the rows read so far are still returned.
std::vector<AchievementRecord> ServiceRecords::Achievements() const {
    std::vector<AchievementRecord> out;
    Stmt q(db_, "SELECT id, unlocked, progress FROM achievements ORDER BY id");
    while (q.Row()) out.push_back({q.Text(0), q.Int(1) != 0, static_cast<int>(q.Int(2))});
    if (q.failed()) Log::Error("game-service records: cannot read the achievements from " + Where() + ": " + Message(db_));
    return out;
}

// Progress never goes back and an unlock stays. With 60 stored, a report of 40 leaves 60; a report
// of 100 stores 100 and unlocks, and a later 30 changes neither. Clamping keeps the value in the
// range the badRows check accepts. In the update, the bare column names are the stored values and
// excluded holds the new ones.
bool ServiceRecords::ReportProgress(const std::string& id, int progress) {
    progress = std::clamp(progress, 0, 100);
    Stmt q(db_,
           "INSERT INTO achievements(id, unlocked, progress) VALUES(?1, ?2 >= 100, ?2)"
           " ON CONFLICT(id) DO UPDATE SET progress = max(progress, excluded.progress),"
           " unlocked = max(unlocked, excluded.unlocked)");
    q.Bind(1, id).Bind(2, static_cast<std::int64_t>(progress));
    if (q.Run()) return true;
    Log::Error("game-service records: cannot store achievement \"" + id + "\" in " + Where() + ": " + Message(db_));
    return false;
}

std::optional<LeaderboardRecord> ServiceRecords::Best(const std::string& board) const {
    Stmt q(db_, "SELECT score, time FROM leaderboard WHERE board = ?1");
    q.Bind(1, board);
    if (q.Row()) return LeaderboardRecord{board, q.Int(0), q.Int(1)};
    if (q.failed())
        Log::Error("game-service records: cannot read leaderboard \"" + board + "\" from " + Where() + ": " + Message(db_));
    return std::nullopt;
}

// True means the statement ran, not that the score is a new best. With 500 stored, 400 or another
// 500 fails the WHERE, so the old score keeps its time; 501 replaces both.
bool ServiceRecords::ReportScore(const std::string& board, std::int64_t score, std::int64_t time) {
    Stmt q(db_,
           "INSERT INTO leaderboard(board, score, time) VALUES(?1, ?2, ?3)"
           " ON CONFLICT(board) DO UPDATE SET score = excluded.score, time = excluded.time"
           " WHERE excluded.score > leaderboard.score");
    q.Bind(1, board).Bind(2, score).Bind(3, time);
    if (q.Run()) return true;
    Log::Error("game-service records: cannot store a score for \"" + board + "\" in " + Where() + ": " + Message(db_));
    return false;
}

// A failed read also gives 0, which LaunchReviewFlow takes as no rating yet.
int ServiceRecords::ReviewCount() const {
    Stmt q(db_, "SELECT count(*) FROM reviews");
    if (q.Row()) return static_cast<int>(q.Int(0));
    Log::Error("game-service records: cannot read the reviews from " + Where() + ": " + Message(db_));
    return 0;
}

// Adds a row at each call. Since 0 would be clamped to 1 star, a caller must leave out a dismissed
// prompt, as LaunchReviewFlow does by testing stars > 0.
bool ServiceRecords::AddReview(int stars, std::int64_t time) {
    Stmt q(db_, "INSERT INTO reviews(stars, time) VALUES(?1, ?2)");
    q.Bind(1, static_cast<std::int64_t>(std::clamp(stars, 1, 5))).Bind(2, time);
    if (q.Run()) return true;
    Log::Error("game-service records: cannot store the review in " + Where() + ": " + Message(db_));
    return false;
}

std::optional<ServerPlayer> ServiceRecords::Player(const std::string& server) const {
    Stmt q(db_, "SELECT player, secret FROM services_player WHERE server = ?1");
    q.Bind(1, server);
    if (q.Row()) return ServerPlayer{q.Text(0), q.Text(1)};
    if (q.failed()) Log::Error("game-service records: cannot read the sign-in from " + Where() + ": " + Message(db_));
    return std::nullopt;
}

// The server address is the key, so there is one sign-in per server and storing again replaces it.
// Lookups compare the text exactly, so the same spelling must be used each time.
bool ServiceRecords::StorePlayer(const std::string& server, const ServerPlayer& player) {
    Stmt q(db_, "INSERT OR REPLACE INTO services_player(server, player, secret) VALUES(?1, ?2, ?3)");
    q.Bind(1, server).Bind(2, player.player).Bind(3, player.secret);
    if (q.Run()) {
        // The secret is the player's password at the server: the file is the player's alone.
        std::error_code ec;
        // In-memory records have no file to restrict. The ec overload keeps a file system error
        // from throwing after the row is stored.
        if (!path_.empty()) fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, ec);
        return true;
    }
    Log::Error("game-service records: cannot store the sign-in in " + Where() + ": " + Message(db_));
    return false;
}

// Returns the new row's seq, 0 when this server already has a row with that key, or -1 on failure.
// An empty key is stored as NULL, and SQLite treats NULLs as distinct in a UNIQUE constraint, so
// reports without a key never collide. A keyed row still blocks a repeat after it was sent,
// because MarkSent keeps it.
std::int64_t ServiceRecords::Enqueue(const std::string& server, const std::string& path, const std::string& body,
                                     const std::string& key) {
    Stmt q(db_,
           "INSERT INTO services_outbox(server, path, body, key, sent) VALUES(?1, ?2, ?3, nullif(?4, ''), 0)"
           " ON CONFLICT(server, key) DO NOTHING");
    q.Bind(1, server).Bind(2, path).Bind(3, body).Bind(4, key);
    if (!q.Run()) {
        Log::Error("game-service records: cannot queue a report in " + Where() + ": " + Message(db_));
        return -1;
    }
    // The change count must be asked first: when the insert was skipped, the last rowid still
    // belongs to some earlier insert.
    return sqlite3_changes(db_) > 0 ? sqlite3_last_insert_rowid(db_) : 0;
}

// Reads without claiming: until MarkSent or Drop deals with the row, another call returns the same
// one. The lowest seq comes first, which keeps reports in the order they were queued.
std::optional<OutboxRow> ServiceRecords::NextToSend(const std::string& server) const {
    Stmt q(db_, "SELECT seq, path, body FROM services_outbox WHERE server = ?1 AND sent = 0 ORDER BY seq LIMIT 1");
    q.Bind(1, server);
    if (q.Row()) return OutboxRow{q.Int(0), q.Text(1), q.Text(2)};
    if (q.failed()) Log::Error("game-service records: cannot read the queued reports from " + Where() + ": " + Message(db_));
    return std::nullopt;
}

// A failed read also counts as 0, without a log entry.
int ServiceRecords::PendingCount(const std::string& server) const {
    Stmt q(db_, "SELECT count(*) FROM services_outbox WHERE server = ?1 AND sent = 0");
    q.Bind(1, server);
    return q.Row() ? static_cast<int>(q.Int(0)) : 0;
}

bool ServiceRecords::MarkSent(std::int64_t seq) {
    // A row without a key is not needed to tell a repeat: it goes.
    Stmt del(db_, "DELETE FROM services_outbox WHERE seq = ?1 AND key IS NULL");
    // For a given seq one of the two statements has an effect: a row without a key is gone before
    // the update runs, and a keyed row is passed over by the delete. The keyed row stays as a mark
    // against repeats, with its body emptied to save space.
    Stmt keep(db_, "UPDATE services_outbox SET sent = 1, body = '' WHERE seq = ?1");
    del.Bind(1, seq);
    keep.Bind(1, seq);
    if (del.Run() && keep.Run()) return true;
    Log::Error("game-service records: cannot mark a report sent in " + Where() + ": " + Message(db_));
    return false;
}

// Unlike MarkSent, this removes a keyed row too, so the same key can be queued again. The seq must
// not be used afterwards, as SQLite may give the number to a later row.
bool ServiceRecords::Drop(std::int64_t seq) {
    Stmt q(db_, "DELETE FROM services_outbox WHERE seq = ?1");
    q.Bind(1, seq);
    if (q.Run()) return true;
    Log::Error("game-service records: cannot drop a report from " + Where() + ": " + Message(db_));
    return false;
}

}  // namespace eng
