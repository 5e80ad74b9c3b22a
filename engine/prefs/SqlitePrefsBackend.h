// The player's preferences on disk: prefs.db, an SQLite database with one table
//   prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)
// so a save can be read or prepared with the sqlite3 tool, and the games in progress in
//   saved_game(slot TEXT PRIMARY KEY, version INTEGER NOT NULL, data BLOB NOT NULL)
// which the preference calls never touch. Every write is its own transaction. A file that is not a usable save is moved aside, never overwritten; a single
// row it cannot read is left where it is and read as a key never written.
#pragma once
#include <filesystem>
#include <memory>

#include "engine/prefs/DataDirLock.h"
#include "engine/prefs/PrefsBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqlitePrefsBackend final : public PrefsBackend {
public:
    static constexpr const char* kFileName = "prefs.db";

    // Opens (or creates) dataDir/prefs.db, creating dataDir when missing, and holds the
    // folder (DataDirLock) for the backend's life. A damaged file (by the full integrity
    // check, or a header SQLite cannot read) or one whose prefs table has the wrong shape is
    // renamed to prefs.db.corrupt-YYYYMMDD-HHMMSS with one logged warning, and the store starts
    // with the preference and saved-game rows its tables still hold. A row whose key is not text
    // or whose value is not a 32-bit integer gets one warning naming key and value (a few, then
    // a count) and is skipped by every read. Throws
    // DataDirInUse when another store holds the folder, and PrefsError, naming the path, when
    // the folder or file cannot be created, opened or written at all.
    static std::unique_ptr<SqlitePrefsBackend> Open(const std::filesystem::path& dataDir);

    ~SqlitePrefsBackend() override;
    SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
    SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

    std::optional<int> get(const std::string& key) const override;
    void set(const std::string& key, int value) override;
    void deleteAll() override;
    std::vector<std::pair<std::string, int>> allEntries() const override;
    std::string location() const override;
    SavedRecordRead readRecord(const std::string& slot) const override;
    void writeRecord(const std::string& slot, int version, std::string_view data) override;
    void eraseRecord(const std::string& slot) override;
    void eraseAllRecords() override;

    const std::filesystem::path& path() const { return path_; }

private:
    SqlitePrefsBackend(DataDirLock lock, sqlite3* db, std::filesystem::path path);
    void prepareStatements();

    // Declared first so that it is released last, after the database is closed.
    DataDirLock lock_;
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* selectRecord_ = nullptr;
    sqlite3_stmt* upsertRecord_ = nullptr;
    sqlite3_stmt* deleteRecord_ = nullptr;
    sqlite3_stmt* deleteAllRecords_ = nullptr;
};

}  // namespace eng
