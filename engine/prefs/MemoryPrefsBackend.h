// A preference backend that keeps everything in memory and forgets it with the process.
// Tests and throwaway runs use it so nothing touches the player's save.
#pragma once
#include <map>

#include "engine/prefs/PrefsBackend.h"

namespace eng {

class MemoryPrefsBackend final : public PrefsBackend {
public:
    std::optional<int> get(const std::string& key) const override;
    void set(const std::string& key, int value) override;
    void deleteAll() override;
    std::vector<std::pair<std::string, int>> allEntries() const override;
    SavedRecordRead readRecord(const std::string& slot) const override;
    void writeRecord(const std::string& slot, int version, std::string_view data) override;
    void eraseRecord(const std::string& slot) override;
    void eraseAllRecords() override;

private:
    std::map<std::string, int> values_;
    // An erased record keeps its entry, so that a game saving at the end of every turn
    // allocates nothing when its next game begins.
    struct Slot {
        bool present = false;
        SavedRecord record;
    };
    std::map<std::string, Slot> records_;
};

}  // namespace eng
