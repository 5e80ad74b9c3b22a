// Where the preference store keeps its values: a file on disk in play, memory in tests.
// Prefs owns one backend and keeps its own cache on top, so a backend is asked to read
// everything once at start and is then written through on every change.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// A store that cannot be opened or written; the message names the file and what went wrong.
class PrefsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A game in progress kept beside the preferences: the bytes its game wrote, under a slot name
// the game chooses, with the format version they were written in.
struct SavedRecord {
    int version = 0;
    std::string data;
};

// What reading a slot found: nothing, a record, or a row that cannot be one (problem says
// why, e.g. "its data is not a blob"; record is then empty).
struct SavedRecordRead {
    std::optional<SavedRecord> record;
    std::string problem;
};

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;

    virtual std::optional<int> get(const std::string& key) const = 0;
    // Durable when it returns; throws PrefsError when the value could not be stored.
    virtual void set(const std::string& key, int value) = 0;
    // Throws PrefsError when the erase could not be stored.
    virtual void deleteAll() = 0;
    // Every stored entry, sorted by key.
    virtual std::vector<std::pair<std::string, int>> allEntries() const = 0;
    // Where the values live, for messages: the quoted file, or empty for memory.
    virtual std::string location() const { return {}; }

    // Saved games, in a table of their own that the calls above never touch. A backend
    // without one keeps none: reads find nothing and a write throws PrefsError.
    virtual SavedRecordRead readRecord(const std::string& slot) const;
    // Replaces the slot's record in one transaction; durable when it returns.
    virtual void writeRecord(const std::string& slot, int version, std::string_view data);
    virtual void eraseRecord(const std::string& slot);
    virtual void eraseAllRecords();
};

}  // namespace eng
