// The course generator's rules: which chunk templates a generated course (level 17 on) uses,
// where they go, where its black chunks, diamonds and finish line stand, and the rebuild of
// a stored course. Plain functions over plain data with a seeded Random; LevelManager places
// the templates they name, and the tests drive them directly.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace ballcourse {

inline constexpr int kFirstGeneratedLevel = 17;  // levels below are hand-made
inline constexpr int kChunks = 5;
inline constexpr int kEasyChunks = 4;
inline constexpr float kChunkLength = 27;
inline constexpr float kCourseStartZ = 5;    // the first chunk stands one length further on
inline constexpr float kFinishBeyond = 15;   // from the last chunk's origin
inline constexpr float kFinishY = 0.1f;      // the line lies flat: turned 90 degrees about x
inline constexpr float kBlackY = 1;          // a black chunk stands at (0, 1, chunk z - 3)
inline constexpr float kBlackBefore = 3;
inline constexpr float kDiamondHalfWidth = 3.5f;
inline constexpr int kEasyAbove = 10;  // a course harder than this makes the next one easy
inline constexpr int kBlackMaxDifficulty = 9;

// As stored: 0, 1, 2 for tiers 1, 2, 3.
enum class Tier : int { One = 0, Two = 1, Three = 2 };

// How many templates each list of the scene holds.
struct TierSizes {
    int tier1 = 0, tier2 = 0, tier3 = 0, blacks = 0;
    int Of(Tier t) const { return t == Tier::One ? tier1 : t == Tier::Two ? tier2 : tier3; }
};

// What the lists need for a course; empty when they are fine, else one line naming the
// list. The content check calls it before any course is built.
std::string CheckTierSizes(const TierSizes& sizes);

// Tier 1 index 10 and tier 2 from index 7 on; tier 3 has none.
bool IsDoorChunk(Tier tier, int index);
int TierCost(Tier tier);
// The first index of the tier that may have a black chunk before it; tier 3 never does.
std::optional<int> BlackThreshold(Tier tier);
// The tier a chunk drawn at diffT gets; a tier-3 chunk never follows another.
Tier TierFor(float diffT, bool lastWasTier3);

struct PlacedChunk {
    Tier tier = Tier::One;
    int row = 0;    // index in its tier list
    int black = 0;  // index in the black list of the black chunk before it, 0 for none
    float z = 0;    // the chunk's origin is (0, 0, z)
};

struct CourseLayout {
    std::vector<PlacedChunk> chunks;
    std::vector<eng::Vec3> diamonds;
    float finishZ = 0;  // the finish line at (0, kFinishY, finishZ)
    int difficulty = 0;
    bool easy = false;
};

// A fresh course. It is easy when the last one was stored as easy or was harder than 10.
// When a tier has no unused template left that the course may take, one comes from another
// tier, with one warning in the log.
CourseLayout GenerateCourse(const TierSizes& sizes, int storedDifficulty, bool storedEasy, eng::Random& random);

// The course as stored chunk by chunk ("TierChunk" n, "RowChunk" n, "BlackChunk" n).
struct CourseRecord {
    std::array<int, kChunks> tier{};
    std::array<int, kChunks> row{};
    std::array<int, kChunks> black{};
};
CourseRecord RecordOf(const CourseLayout& layout);

// Whether a stored "TierChunk" value names a tier (0, 1, 2 for tiers 1, 2, 3).
bool IsTierCode(int code);

// The stored course again: the same chunks and black chunks in the same places, diamonds
// drawn anew. A chunk whose tier code names no tier is left out and every later chunk sits
// one chunk nearer. Null when an index does not fit its list, named in problem.
std::optional<CourseLayout> RebuildCourse(const CourseRecord& record, bool easy, const TierSizes& sizes,
                                          eng::Random& random, std::string* problem = nullptr);

}  // namespace ballcourse
