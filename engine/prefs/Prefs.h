// The preference store the games see: integers under case-sensitive string keys, shared by
// every scene and kept between launches. Reads come from a cache filled at open, so they never
// touch the disk; every write goes through to the backend at once.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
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
    // Visible to every later read at once and stored before it returns. A value the disk
    // refuses (full, gone read-only) is kept in memory and written with the next write that
    // goes through, or by RetryUnsaved; one warning says when writing stops working and one
    // when it works again.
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

    // Whether some change the disk refused is still held in memory only.
    bool HasUnsaved() const { return eraseUnsaved_ || !unsaved_.empty() || !unerasedRecords_.empty(); }
    // Tries again to store what the disk refused; costs nothing when nothing waits. The host
    // calls it now and then, so a best reaches the disk once there is room even if no other
    // write follows.
    void RetryUnsaved();

    Prefs(Prefs&&) = default;
    Prefs& operator=(Prefs&&) = default;
    // A last try for what is still held in memory.
    ~Prefs();

    // Called after every write and erase (values and records) has gone to the backend. The
    // browser's file system keeps a write in memory until it is synced to storage, so its host
    // schedules that here.
    std::function<void()> afterWrite;
    // Replays keep the saved games a game read: called with what each read found, and with
    // the slot (no read) when a record is written or erased.
    std::function<void(const std::string& slot, const SavedRecordRead* read)> recordTouched;

private:
    // Stores what waits, oldest first (the erase before the values written after it); false
    // when the backend still refuses.
    bool WriteUnsaved();
    void WriteFailed(const PrefsError& e);
    void WriteWorked();

    std::unique_ptr<PrefsBackend> backend_;
    std::map<std::string, int> cache_;
    // Changes the backend refused, to be written when it takes them again.
    std::map<std::string, int> unsaved_;
    std::set<std::string> unerasedRecords_;
    bool eraseUnsaved_ = false;
    // Between the failed write that warned and the next one that worked.
    bool failing_ = false;
};

}  // namespace eng
