/*
 * Keeps values and records in two separate maps, with no file behind them; a record exists only
 * while its present flag is set, whatever its map entry holds.
 */
#include "engine/prefs/MemoryPrefsBackend.h"

namespace eng {

std::optional<int> MemoryPrefsBackend::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPrefsBackend::set(const std::string& key, int value) { values_[key] = value; }

void MemoryPrefsBackend::deleteAll() { values_.clear(); }

std::vector<std::pair<std::string, int>> MemoryPrefsBackend::allEntries() const {
    // The map iterates in key order, which gives the sorted list the interface promises.
    return {values_.begin(), values_.end()};
}

SavedRecordRead MemoryPrefsBackend::readRecord(const std::string& slot) const {
    auto it = records_.find(slot);
    // An erased slot is still found here with its old bytes, so the flag must be tested too.
    if (it == records_.end() || !it->second.present) return {};
    return {it->second.record, {}};
}

void MemoryPrefsBackend::writeRecord(const std::string& slot, int version, std::string_view data) {
    // In place: a game writes its record at the end of every turn.
    Slot& s = records_[slot];
    s.present = true;
    s.record.version = version;
    s.record.data.assign(data);
}

void MemoryPrefsBackend::eraseRecord(const std::string& slot) {
    if (auto it = records_.find(slot); it != records_.end()) it->second.present = false;
}

void MemoryPrefsBackend::eraseAllRecords() {
    for (auto& entry : records_) entry.second.present = false;
}

}  // namespace eng
