// The preference store the games see: integers under case-sensitive string keys, shared by
// every scene and kept between launches. Reads come from a cache filled at open, so they never
// touch the disk; every write goes through to the backend at once.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/KeyRanges.h"
#include "engine/prefs/PrefsBackend.h"

namespace eng {

class Prefs {
public:
    // Reads every entry of the backend; throws PrefsError when that fails. An entry outside
    // its key's range gets one warning naming key and value and reads as never written; the
    // backend keeps it until the key is written or erased.
    explicit Prefs(std::unique_ptr<PrefsBackend> backend, const KeyRanges& ranges = {});

    // The player's store in dataDir/prefs.db (see SqlitePrefsBackend::Open), holding the
    // folder while it lives; throws PrefsError (DataDirInUse when another store holds it).
    static Prefs OpenFile(const std::filesystem::path& dataDir, const KeyRanges& ranges = {});
    // A store that lives as long as the object: tests and throwaway runs.
    static Prefs InMemory();

    // 0 for a key never written.
    int GetInt(const std::string& key) const;
    // Visible to every later read at once and stored before it returns. A failed disk write
    // is logged as an error and the value is kept for the rest of the run.
    void SetInt(const std::string& key, int value);
    // For bests and progress that only grow: stores value only when it is above what is
    // stored (or nothing is), so such a write never lowers a stored value.
    void RaiseInt(const std::string& key, int value);
    // Erases every key; afterwards the store reads as on a first launch.
    void DeleteAll();
    bool HasKey(const std::string& key) const;
    // Every stored entry sorted by key; the state dump lists these.
    std::vector<std::pair<std::string, int>> All() const;

    // A game in progress, kept apart from the values above (which these never touch): the
    // game's own bytes under a slot name, with their format version. DeleteAll erases them too.
    SavedRecordRead ReadRecord(const std::string& slot) const;
    // Stored in one transaction before it returns; false, with the reason logged as an error,
    // when it could not be.
    bool WriteRecord(const std::string& slot, int version, std::string_view data);
    void EraseRecord(const std::string& slot);
    // Where the records live, for messages: the quoted file, or empty for memory.
    std::string Location() const;

    // Called after every write and erase (values and records) has gone to the backend. The
    // browser's file system keeps a write in memory until it is synced to storage, so its host
    // schedules that here.
    std::function<void()> afterWrite;

private:
    std::unique_ptr<PrefsBackend> backend_;
    std::map<std::string, int> cache_;
};

}  // namespace eng
