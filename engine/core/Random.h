// One seeded random source. Its draws do not depend on the standard library's distributions,
// so a seed replays the same game on every platform.
#pragma once
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends included.
    float Value();

    std::uint64_t NextU64();

private:
    std::uint64_t s_[4] = {};
};

}  // namespace eng
