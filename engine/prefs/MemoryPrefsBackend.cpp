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
    return {values_.begin(), values_.end()};
}

}  // namespace eng
