#include "engine/prefs/SqlitePrefsBackend.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// The file is readable as a database but is not a save we can use; it gets moved aside.
struct UnusableSave {
    std::string reason;
};

std::string Quoted(const fs::path& p) {
    std::string out;
    out.reserve(p.native().size() + 2);
    out.append(1, '"').append(p.native()).append(1, '"');
    return out;
}

std::string SqliteMessage(sqlite3* db) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    if (db) {
        if (int sys = sqlite3_system_errno(db); sys != 0) msg += std::string(" (") + std::strerror(sys) + ")";
    }
    return msg;
}

// A file SQLite cannot read as a save of ours. A changed schema-format byte in the header gives
// no code of its own, only this message, on every start: it is damage like any other.
bool IsDamage(sqlite3* db, int rc) {
    rc &= 0xff;
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return true;
    return rc == SQLITE_ERROR && db && std::strcmp(sqlite3_errmsg(db), "unsupported file format") == 0;
}

// What a failure stopped: a full disk or a read-only file fails the writing, whatever the
// statement was for.
const char* Verb(int rc, const char* otherwise) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
        case SQLITE_READONLY:
            return "write";
        case SQLITE_IOERR:
            switch (rc) {
                case SQLITE_IOERR_READ:
                case SQLITE_IOERR_SHORT_READ:
                    return "read";
                case SQLITE_IOERR_WRITE:
                case SQLITE_IOERR_FSYNC:
                case SQLITE_IOERR_DIR_FSYNC:
                case SQLITE_IOERR_TRUNCATE:
                case SQLITE_IOERR_SHMSIZE:
                    return "write";
            }
    }
    return otherwise;
}

// Runs a statement that must succeed; damage becomes UnusableSave, anything else PrefsError.
void Exec(sqlite3* db, const fs::path& path, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    std::string msg = err ? err : SqliteMessage(db);
    sqlite3_free(err);
    if (rc == SQLITE_OK) return;
    if (IsDamage(db, rc)) throw UnusableSave{msg};
    throw PrefsError(std::string("cannot ") + Verb(rc, "use") + " preference file " + Quoted(path) + ": " + msg);
}

class Statement {
public:
    Statement(sqlite3* db, const fs::path& path, const char* sql) : db_(db), path_(path) {
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(rc);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    [[noreturn]] void fail(int rc) {
        if (IsDamage(db_, rc)) throw UnusableSave{SqliteMessage(db_)};
        throw PrefsError(std::string("cannot ") + Verb(rc, "read") + " preference file " + Quoted(path_) + ": " +
                         SqliteMessage(db_));
    }
    sqlite3* db_;
    const fs::path& path_;
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rows every read sees. Anything else came from outside the game (a hand edit, another
// program) and is read as a key never written; the row itself stays for the player to inspect.
const std::string kReadableRow =
    "typeof(key) = 'text' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647";

// A key or value of a row as a log line may show it: text quoted and escaped, a blob in hex,
// either cut short. Only the first bytes are fetched, so a huge value costs no more than a small one.
constexpr int kShownBytes = static_cast<int>(kLogTextMax);
std::string ShownColumn(const char* column) {
    const std::string c = column;
    return "typeof(" + c + "), substr(CAST(" + c + " AS BLOB), 1, " + std::to_string(kShownBytes) + "), length(CAST(" +
           c + " AS BLOB))";
}

std::string Shown(sqlite3_stmt* stmt, int firstCol) {
    auto type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, firstCol));
    const std::string t = type ? type : "";
    if (t == "null") return "NULL";
    auto bytes = static_cast<const char*>(sqlite3_column_blob(stmt, firstCol + 1));
    const std::string_view head(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, firstCol + 1)));
    const auto total = static_cast<size_t>(sqlite3_column_int64(stmt, firstCol + 2));
    // The head is at most kShownBytes long; a longer value is cut at the same place with its size.
    const std::string longer = total > head.size() ? "... (" + std::to_string(total) + " bytes)" : "";
    if (t == "blob") return LogBlob(head, head.size()) + longer;
    if (t == "text") return LogQuoted(head, head.size()) + longer;
    return std::string(head) + longer;  // a number, as the sqlite3 tool shows it
}

// One warning per row that the reads skip, with its key and value, up to a few; a summary
// line counts the rest.
void ReportUnreadableRows(sqlite3* db, const fs::path& path) {
    const std::string sql = "SELECT typeof(value) = 'integer', " + ShownColumn("key") + ", " + ShownColumn("value") +
                            " FROM prefs WHERE NOT (" + kReadableRow + ") ORDER BY key";
    Statement rows(db, path, sql.c_str());
    LogBudget warnings;
    while (rows.step()) {
        if (!warnings.Next()) continue;
        auto type = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
        const bool textKey = type && std::strcmp(type, "text") == 0;
        const std::string why = !textKey ? "its key is not text"
                                : sqlite3_column_int(rows.get(), 0) ? "more than 32 bits"
                                                                    : "not an integer";
        Log::Warning("preference " + Shown(rows.get(), 1) + " in " + Quoted(path) + " holds " +
                     Shown(rows.get(), 4) + ", " + why + "; read as never written");
    }
    warnings.Finish("preferences in " + Quoted(path) + " hold no 32-bit integer under a text key; read as never written");
}

// Reads the whole file once so that damage shows up now, while it can still be moved aside,
// rather than in the middle of a game. Writes nothing.
void CheckSave(sqlite3* db, const fs::path& path) {
    {
        // The full check, not the quick one: only it compares the key index with the table, and
        // a changed byte there would read a phantom key and lose a real one without a word.
        // On a save of a few pages it costs well under a millisecond.
        Statement check(db, path, "PRAGMA integrity_check(3)");
        std::string result;
        while (check.step()) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            if (!result.empty()) result += "; ";
            result += text ? text : "";
        }
        if (result != "ok") throw UnusableSave{"damaged database: " + LogQuoted(result, 200)};
    }

    bool sawKey = false, sawValue = false, keyIsPrimary = false, valueInKey = false;
    int columns = 0;
    {
        Statement info(db, path, "PRAGMA table_info(prefs)");
        while (info.step()) {
            ++columns;
            auto name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
            auto type = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
            std::string n = Lower(name ? name : ""), t = Lower(type ? type : "");
            if (n == "key" && t == "text") {
                sawKey = true;
                keyIsPrimary = sqlite3_column_int(info.get(), 5) == 1;
            } else if (n == "value" && t == "integer") {
                sawValue = true;
                valueInKey = sqlite3_column_int(info.get(), 5) != 0;
            }
        }
    }
    if (columns == 0) {
        Statement tables(db, path, "SELECT count(*) FROM sqlite_schema");
        tables.step();
        // An empty database is a store that was created but never written: a first launch.
        if (sqlite3_column_int(tables.get(), 0) == 0) return;
        throw UnusableSave{"it has no prefs table"};
    }
    if (columns != 2 || !sawKey || !sawValue || !keyIsPrimary || valueInKey)
        throw UnusableSave{"its prefs table is not (key TEXT PRIMARY KEY, value INTEGER NOT NULL)"};

    ReportUnreadableRows(db, path);
}

sqlite3* OpenFile(const fs::path& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = SqliteMessage(db);
        sqlite3_close_v2(db);
        throw PrefsError("cannot open preference file " + Quoted(path) + ": " + msg);
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        throw PrefsError("cannot write preference file " + Quoted(path) + ": it is read-only");
    }
    sqlite3_extended_result_codes(db, 1);
    // Another connection (the services' records) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Closes without folding a pending write-ahead log into the file: a damaged save must be
// moved aside exactly as it was found.
void CloseUntouched(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

fs::path Companion(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

// Renames path (and its -wal and -shm files) to a free .corrupt-<time> name beside it.
fs::path MoveAside(const fs::path& path) {
    const std::string base = path.string() + ".corrupt-" + TimeStamp();
    fs::path target = base;
    for (int n = 2; fs::exists(target) || fs::exists(Companion(target, "-wal")); ++n)
        target = base + "-" + std::to_string(n);

    // The log goes with the file: left behind, SQLite would replay it into the fresh store.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = Companion(path, suffix), to = Companion(target, suffix);
        std::error_code ec;
        if (*suffix && !fs::exists(from, ec)) continue;
        fs::rename(from, to, ec);
        if (ec)
            throw PrefsError("preference file " + Quoted(path) + " is damaged and cannot be moved aside to " +
                             Quoted(to) + ": " + ec.message());
    }
    return target;
}

constexpr const char* kRecordTable =
    "CREATE TABLE IF NOT EXISTS saved_game(slot TEXT PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL)";

// The games in progress live in a table of their own. One of another shape (a hand edit, a
// build from before) is kept under another name with one warning, and the table starts afresh:
// the preferences and everything else in the file stay as they are.
void PrepareRecordTable(sqlite3* db, const fs::path& path) {
    bool exists = false, shapeOk = true;
    int columns = 0;
    {
        Statement info(db, path, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info('saved_game') ORDER BY cid");
        static const struct {
            const char* name;
            const char* type;
            bool key;
        } kColumns[] = {{"slot", "text", true}, {"version", "integer", false}, {"data", "blob", false}};
        while (info.step()) {
            exists = true;
            auto text = [&](int col) {
                auto t = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), col));
                return Lower(t ? t : "");
            };
            if (columns < 3) {
                const auto& c = kColumns[columns];
                shapeOk = shapeOk && text(0) == c.name && text(1) == c.type &&
                          (sqlite3_column_int(info.get(), 2) == 1) == c.key &&
                          (c.key || sqlite3_column_int(info.get(), 3) == 1);
            }
            ++columns;
        }
    }
    if (exists && (!shapeOk || columns != 3)) {
        std::string aside = "saved_game_damaged_" + TimeStamp();
        for (int n = 2;; ++n) {
            Statement taken(db, path, ("SELECT count(*) FROM sqlite_schema WHERE name = '" + aside + "'").c_str());
            taken.step();
            if (sqlite3_column_int(taken.get(), 0) == 0) break;
            aside = "saved_game_damaged_" + TimeStamp() + "-" + std::to_string(n);
        }
        // Both names are ours, never the player's or a file's, so they may be spliced in.
        Exec(db, path, ("ALTER TABLE saved_game RENAME TO \"" + aside + "\"").c_str());
        Log::Warning("saved games in " + Quoted(path) +
                     ": table saved_game is not (slot TEXT PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL); "
                     "kept it as " + aside + " and started it afresh");
    }
    Exec(db, path, kRecordTable);
}

void RemoveWithCompanions(const fs::path& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(Companion(p, suffix), ec);
}

// What a damaged save still holds: its rows as the tables themselves have them (an index may
// be what is damaged), up to the first page that cannot be read.
struct Salvage {
    std::vector<std::pair<std::string, int>> prefs;
    std::vector<std::tuple<std::string, int, std::string>> records;
};

std::string ColumnText(sqlite3_stmt* stmt, int col) {
    auto t = static_cast<const char*>(sqlite3_column_blob(stmt, col));
    return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
}

// Reads from a copy in scratch, so the file moved aside stays exactly as it was found.
Salvage ReadWhatIsLeft(const fs::path& moved, const fs::path& scratch) {
    Salvage out;
    RemoveWithCompanions(scratch);
    std::error_code ec;
    fs::copy_file(moved, scratch, ec);
    if (!ec && fs::exists(Companion(moved, "-wal"), ec)) fs::copy_file(Companion(moved, "-wal"), Companion(scratch, "-wal"), ec);
    if (ec) {
        RemoveWithCompanions(scratch);
        return out;
    }
    {
        // A schema format number SQLite does not know stops it reading anything, yet the
        // tables under it are as good as before.
        std::fstream f(scratch, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char format[4] = {};
        if (f.seekg(44) && f.read(reinterpret_cast<char*>(format), 4) &&
            (format[0] || format[1] || format[2] || format[3] > 4)) {
            const char known[4] = {0, 0, 0, 4};
            f.seekp(44).write(known, 4);
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        auto rows = [db](const std::string& sql, auto&& take) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
                while (sqlite3_step(stmt) == SQLITE_ROW) take(stmt);
            sqlite3_finalize(stmt);
        };
        rows("SELECT key, value FROM prefs NOT INDEXED WHERE " + kReadableRow, [&](sqlite3_stmt* st) {
            out.prefs.emplace_back(ColumnText(st, 0), sqlite3_column_int(st, 1));
        });
        rows("SELECT slot, version, data FROM saved_game NOT INDEXED WHERE typeof(slot) = 'text' AND"
             " typeof(version) = 'integer' AND version BETWEEN -2147483648 AND 2147483647 AND typeof(data) = 'blob'",
             [&](sqlite3_stmt* st) {
                 out.records.emplace_back(ColumnText(st, 0), sqlite3_column_int(st, 1), ColumnText(st, 2));
             });
    }
    sqlite3_close_v2(db);
    RemoveWithCompanions(scratch);
    return out;
}

// Puts the salvaged rows into the fresh store in one transaction; false, with nothing
// stored, when it cannot. Of a key a damaged table holds twice, the first row wins.
bool StoreSalvage(sqlite3* db, const Salvage& rows) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* pref = nullptr;
    sqlite3_stmt* record = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO prefs(key, value) VALUES(?1, ?2)", -1, &pref, nullptr) ==
                  SQLITE_OK &&
              sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO saved_game(slot, version, data) VALUES(?1, ?2, ?3)", -1,
                                 &record, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < rows.prefs.size(); ++i) {
        const auto& [key, value] = rows.prefs[i];
        sqlite3_bind_text(pref, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(pref, 2, value);
        ok = sqlite3_step(pref) == SQLITE_DONE;
        sqlite3_reset(pref);
    }
    for (size_t i = 0; ok && i < rows.records.size(); ++i) {
        const auto& [slot, version, data] = rows.records[i];
        static const char kNothing = 0;
        sqlite3_bind_text(record, 1, slot.data(), static_cast<int>(slot.size()), SQLITE_STATIC);
        sqlite3_bind_int(record, 2, version);
        sqlite3_bind_blob(record, 3, data.empty() ? &kNothing : data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        ok = sqlite3_step(record) == SQLITE_DONE;
        sqlite3_reset(record);
    }
    sqlite3_finalize(pref);
    sqlite3_finalize(record);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

std::string Count(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::unique_ptr<SqlitePrefsBackend> SqlitePrefsBackend::Open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) throw PrefsError("cannot create data directory " + Quoted(dataDir) + ": " + ec.message());
    const fs::path path = dataDir / kFileName;
    // Before the file is even looked at: a second copy must not move aside a save in use.
    DataDirLock lock(dataDir);

    sqlite3* db = OpenFile(path);
    // The one warning about a save moved aside, said once the fresh store is ready (or has failed).
    std::string movedAside;
    std::optional<Salvage> salvage;
    try {
        try {
            CheckSave(db, path);
        } catch (const UnusableSave& bad) {
            CloseUntouched(db);
            db = nullptr;
            fs::path moved = MoveAside(path);
            movedAside = "preference file " + Quoted(path) + " is not a usable save (" + bad.reason + "); moved it to " +
                         Quoted(moved);
            salvage = ReadWhatIsLeft(moved, Companion(path, ".salvage"));
            db = OpenFile(path);
        }

        // WAL with synchronous=NORMAL: a commit has reached the operating system before it
        // returns, so it survives the process being killed at any moment; only a power cut or
        // an OS crash can lose the last few commits, and never leaves the file damaged.
        // FULL would also cover power loss at about eight times the cost of every write.
        std::string mode;
        {
            Statement wal(db, path, "PRAGMA journal_mode=WAL");
            if (wal.step()) {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
                mode = Lower(text ? text : "");
            }
        }
        // Where WAL is refused (some network file systems), a rollback journal needs FULL
        // to give the same guarantee.
        Exec(db, path, mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
        Exec(db, path, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
        PrepareRecordTable(db, path);
        if (salvage) {
            if ((!salvage->prefs.empty() || !salvage->records.empty()) && StoreSalvage(db, *salvage)) {
                movedAside += " and kept the " + Count(salvage->prefs.size(), "preference", "preferences") +
                              (salvage->records.empty() ? ""
                                                        : " and " + Count(salvage->records.size(), "saved game",
                                                                          "saved games")) +
                              " it could still read";
            } else {
                movedAside += " and started with fresh preferences";
            }
            Log::Warning(movedAside);
        }
    } catch (const UnusableSave& bad) {
        // Damage the checks above could not see; never write over it.
        if (db) CloseUntouched(db);
        if (!movedAside.empty()) Log::Warning(movedAside);
        throw PrefsError("preference file " + Quoted(path) + " cannot be used: " + bad.reason);
    } catch (...) {
        if (db) CloseUntouched(db);
        if (!movedAside.empty()) Log::Warning(movedAside);
        throw;
    }

    std::unique_ptr<SqlitePrefsBackend> backend(new SqlitePrefsBackend(std::move(lock), db, path));
    backend->prepareStatements();
    return backend;
}

SqlitePrefsBackend::SqlitePrefsBackend(DataDirLock lock, sqlite3* db, fs::path path)
    : lock_(std::move(lock)), db_(db), path_(std::move(path)) {}

SqlitePrefsBackend::~SqlitePrefsBackend() {
    for (sqlite3_stmt* s : {select_, selectAll_, upsert_, deleteAll_, selectRecord_, upsertRecord_, deleteRecord_,
                            deleteAllRecords_})
        sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

void SqlitePrefsBackend::prepareStatements() {
    auto prepare = [this](const std::string& sql, sqlite3_stmt** out) {
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) != SQLITE_OK)
            throw PrefsError("cannot use preference file " + Quoted(path_) + ": " + SqliteMessage(db_));
    };
    prepare("SELECT value FROM prefs WHERE key = ?1 AND " + kReadableRow, &select_);
    prepare("SELECT key, value FROM prefs WHERE " + kReadableRow + " ORDER BY key", &selectAll_);
    prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            &upsert_);
    prepare("DELETE FROM prefs", &deleteAll_);
    prepare("SELECT typeof(version), version, typeof(data), data FROM saved_game WHERE slot = ?1", &selectRecord_);
    prepare("INSERT INTO saved_game(slot, version, data) VALUES(?1, ?2, ?3)"
            " ON CONFLICT(slot) DO UPDATE SET version = excluded.version, data = excluded.data",
            &upsertRecord_);
    prepare("DELETE FROM saved_game WHERE slot = ?1", &deleteRecord_);
    prepare("DELETE FROM saved_game", &deleteAllRecords_);
}

namespace {

// Resets the statement whichever way the caller leaves.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::string SqlitePrefsBackend::location() const { return Quoted(path_); }

std::optional<int> SqlitePrefsBackend::get(const std::string& key) const {
    ResetOnExit reset{select_};
    BindKey(select_, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return sqlite3_column_int(select_, 0);
    if (rc == SQLITE_DONE) return std::nullopt;
    throw PrefsError(std::string("cannot ") + Verb(rc, "read") + " preference " + LogQuoted(key) + " from " +
                     Quoted(path_) + ": " + SqliteMessage(db_));
}

void SqlitePrefsBackend::set(const std::string& key, int value) {
    ResetOnExit reset{upsert_};
    BindKey(upsert_, key);
    sqlite3_bind_int(upsert_, 2, value);
    if (sqlite3_step(upsert_) != SQLITE_DONE)
        throw PrefsError("cannot store preference " + LogQuoted(key) + " in " + Quoted(path_) + ": " + SqliteMessage(db_));
}

void SqlitePrefsBackend::deleteAll() {
    ResetOnExit reset{deleteAll_};
    if (sqlite3_step(deleteAll_) != SQLITE_DONE)
        throw PrefsError("cannot erase preferences in " + Quoted(path_) + ": " + SqliteMessage(db_));
}

std::vector<std::pair<std::string, int>> SqlitePrefsBackend::allEntries() const {
    ResetOnExit reset{selectAll_};
    std::vector<std::pair<std::string, int>> out;
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(selectAll_, 0));
        int bytes = sqlite3_column_bytes(selectAll_, 0);
        out.emplace_back(std::string(text ? text : "", static_cast<size_t>(bytes)), sqlite3_column_int(selectAll_, 1));
    }
    if (rc != SQLITE_DONE)
        throw PrefsError("cannot read preference file " + Quoted(path_) + ": " + SqliteMessage(db_));
    return out;
}

// ---- games in progress ----

SavedRecordRead SqlitePrefsBackend::readRecord(const std::string& slot) const {
    ResetOnExit reset{selectRecord_};
    BindKey(selectRecord_, slot);
    const int rc = sqlite3_step(selectRecord_);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW)
        throw PrefsError("cannot read the saved game " + LogQuoted(slot) + " from " + Quoted(path_) + ": " + SqliteMessage(db_));
    auto type = [this](int col) {
        auto t = reinterpret_cast<const char*>(sqlite3_column_text(selectRecord_, col));
        return std::string(t ? t : "");
    };
    if (type(0) != "integer") return {std::nullopt, "its version is " + type(0) + ", not a whole number"};
    const sqlite3_int64 version = sqlite3_column_int64(selectRecord_, 1);
    if (version < INT32_MIN || version > INT32_MAX) return {std::nullopt, "its version " + std::to_string(version) + " is beyond 32 bits"};
    if (type(2) != "blob") return {std::nullopt, "its data is " + type(2) + ", not a blob"};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectRecord_, 3));
    const int size = sqlite3_column_bytes(selectRecord_, 3);
    SavedRecord record{static_cast<int>(version), std::string(bytes ? bytes : "", static_cast<std::size_t>(size))};
    return {std::move(record), {}};
}

void SqlitePrefsBackend::writeRecord(const std::string& slot, int version, std::string_view data) {
    ResetOnExit reset{upsertRecord_};
    BindKey(upsertRecord_, slot);
    sqlite3_bind_int(upsertRecord_, 2, version);
    // An empty blob would bind as NULL, which the column refuses.
    static const char kNothing = 0;
    sqlite3_bind_blob(upsertRecord_, 3, data.empty() ? &kNothing : data.data(), static_cast<int>(data.size()),
                      SQLITE_STATIC);
    if (sqlite3_step(upsertRecord_) != SQLITE_DONE)
        throw PrefsError("cannot store the saved game " + LogQuoted(slot) + " in " + Quoted(path_) + ": " + SqliteMessage(db_));
}

void SqlitePrefsBackend::eraseRecord(const std::string& slot) {
    ResetOnExit reset{deleteRecord_};
    BindKey(deleteRecord_, slot);
    if (sqlite3_step(deleteRecord_) != SQLITE_DONE)
        throw PrefsError("cannot erase the saved game " + LogQuoted(slot) + " in " + Quoted(path_) + ": " + SqliteMessage(db_));
}

void SqlitePrefsBackend::eraseAllRecords() {
    ResetOnExit reset{deleteAllRecords_};
    if (sqlite3_step(deleteAllRecords_) != SQLITE_DONE)
        throw PrefsError("cannot erase the saved games in " + Quoted(path_) + ": " + SqliteMessage(db_));
}

}  // namespace eng
