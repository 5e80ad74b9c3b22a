// One seeded random source. Its draws do not depend on the standard library's distributions,
// so a seed replays the same game on every platform.
#pragma once
#include <array>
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

    // The whole state: a saved game carries its draws over to a later launch. An all-zero
    // state never comes out of Seed and would draw zeros for ever.
    std::array<std::uint64_t, 4> State() const { return {s_[0], s_[1], s_[2], s_[3]}; }
    void SetState(const std::array<std::uint64_t, 4>& s) {
        for (int i = 0; i < 4; ++i) s_[i] = s[static_cast<std::size_t>(i)];
    }

private:
    std::uint64_t s_[4] = {};
};

}  // namespace eng
