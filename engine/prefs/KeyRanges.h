// Which values each stored key may hold. The engine knows no keys: the front end hands in the
// games' table when it opens the store, and a stored value outside its key's range is read as
// a key never written, so a hand-edited or damaged row cannot push a game past what its rules
// can handle.
#pragma once
#include <climits>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace eng {

// Both ends included.
struct ValueRange {
    int min = INT_MIN;
    int max = INT_MAX;
    bool Contains(int v) const { return min <= v && v <= max; }
};

class KeyRanges {
public:
    // Knows no key: every value is kept.
    KeyRanges() = default;
    KeyRanges(std::initializer_list<std::pair<const std::string, ValueRange>> ranges) : ranges_(ranges) {}

    void Set(const std::string& key, ValueRange range) { ranges_[key] = range; }
    bool Has(const std::string& key) const { return ranges_.count(key) != 0; }
    // A key without a range of its own may hold any int: the store drops only what it can judge.
    ValueRange Of(const std::string& key) const {
        auto it = ranges_.find(key);
        return it == ranges_.end() ? ValueRange{} : it->second;
    }

private:
    std::map<std::string, ValueRange, std::less<>> ranges_;
};

}  // namespace eng
