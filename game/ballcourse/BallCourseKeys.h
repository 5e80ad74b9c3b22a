// The ball course's stored keys and their ranges: the level, the diamonds and the generated
// course, kept chunk by chunk.
#pragma once
#include <climits>
#include <string>

#include "game/common/PrefKeys.h"

namespace PrefKeys {

inline constexpr const char* LastLevel = "LastLevel";      // current level, counted from 0
inline constexpr const char* Restart = "Restart";          // how the scene was left: 1 retry, 2 next, 3 rebuild
inline constexpr const char* DiaCount = "DiaCount";        // diamonds owned
inline constexpr const char* difficulty = "difficulty";    // difficulty sum of the last generated course
inline constexpr const char* ez = "ez";                    // 1 while the current generated course is easy
inline constexpr const char* CourseLevel = "CourseLevel";  // the level the stored course was made for

// The generated course is stored chunk by chunk, n = 0 .. ChunkCount - 1.
inline constexpr int ChunkCount = 5;
inline std::string TierChunk(int n) { return "TierChunk" + std::to_string(n); }    // 0, 1, 2 = tier 1, 2, 3
inline std::string RowChunk(int n) { return "RowChunk" + std::to_string(n); }      // template index in its tier
inline std::string BlackChunk(int n) { return "BlackChunk" + std::to_string(n); }  // black chunk before n; 0 none

inline const KeyTable& BallCourseKeys() {
    static const KeyTable table = [] {
        KeyTable t{"BallCourse",
                   {
                       {LastLevel, {0, CountMax}},
                       {Restart, {0, 3}},
                       {DiaCount, {0, CountMax}},  // a skip spends 5 only when there are 5
                       {difficulty, {0, 20}},      // five chunks of cost 3 at most, a black chunk 1 more
                       {ez, {0, 1}},
                       {CourseLevel, {0, CountMax}},
                   }};
        for (int n = 0; n < ChunkCount; ++n) {
            // Any code reaches the rebuild, which leaves out a chunk whose code names no tier.
            t.keys.push_back({TierChunk(n), {INT_MIN, INT_MAX}});
            // Indexes into the course's template lists; the rebuild still checks them against
            // the lists it has.
            t.keys.push_back({RowChunk(n), {0, 255}});
            t.keys.push_back({BlackChunk(n), {0, 255}});
        }
        return t;
    }();
    return table;
}

}  // namespace PrefKeys
