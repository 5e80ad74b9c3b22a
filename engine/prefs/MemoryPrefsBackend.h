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

private:
    std::map<std::string, int> values_;
};

}  // namespace eng
