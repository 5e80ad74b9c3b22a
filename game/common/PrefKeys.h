// Every key the games keep in the preference store, in one place, so the scenes agree on
// names and meanings. Every value is an int; a key never written reads 0, which is the
// first-launch state of each of them.
#pragma once
#include <array>
#include <climits>
#include <string>

#include "engine/prefs/KeyRanges.h"

namespace PrefKeys {

// Block-shape puzzle.
inline constexpr const char* HighScore = "HighScore";      // best score of the rising mode
inline constexpr const char* HighScoreSt = "HighScoreSt";  // best score of the static mode
inline constexpr const char* Stage = "Stage";              // rising-mode stages completed; only grows
inline constexpr const char* upAch = "upAch";              // best combo multiplier reached (above 2)
inline constexpr const char* Zorvu = "Zorvu";              // 1 once the cross-promotion control was used
inline constexpr const char* logged = "logged";            // 1 after the first successful sign-in
inline constexpr const char* From = "From";                // 1 before a restart or a hand-over; never read
inline constexpr const char* NightMode = "NightMode";      // 1 while night colours are chosen; applied at launch
inline constexpr const char* BlackSeen = "BlackSeen";      // 1 once the locked-cube caption was shown

// Shape-drawing board.
inline constexpr const char* HighScoreD = "HighScoreD";  // best round score of the placing board

// Number-block puzzle.
inline constexpr const char* HighScoreB = "HighScoreB";  // best of the classic, endless and level games
inline constexpr const char* HighScoreT = "HighScoreT";  // best of the time game
inline constexpr const char* LangState = "LangState";    // 0 = not chosen yet, 1 = Turkish, 2 = English
inline constexpr const char* Rest = "Rest";              // 1 before the number puzzle reloads; never read

// Shared by both puzzles.
inline constexpr const char* sfx = "sfx";              // effects level in dB: 0 = on, -80 = off
inline constexpr const char* RateCheck = "RateCheck";  // calls counted towards the rating prompt; 99 = rated
inline constexpr const char* LvlNum = "LvlNum";        // levels completed (number puzzle) / level just completed

// Ball-launch course game.
inline constexpr const char* LastLevel = "LastLevel";    // current level, counted from 0
inline constexpr const char* Restart = "Restart";        // how the scene was left: 1 retry, 2 next, 3 rebuild
inline constexpr const char* DiaCount = "DiaCount";      // diamonds owned
inline constexpr const char* difficulty = "difficulty";  // difficulty sum of the last generated course
inline constexpr const char* ez = "ez";                  // 1 while the current generated course is easy
inline constexpr const char* CourseLevel = "CourseLevel";  // the level the stored course was made for

// The generated course is stored chunk by chunk, n = 0 .. ChunkCount - 1.
inline constexpr int ChunkCount = 5;
inline std::string TierChunk(int n) { return "TierChunk" + std::to_string(n); }    // 0, 1, 2 = tier 1, 2, 3
inline std::string RowChunk(int n) { return "RowChunk" + std::to_string(n); }      // template index in its tier
inline std::string BlackChunk(int n) { return "BlackChunk" + std::to_string(n); }  // black chunk before n; 0 none

// Every fixed key above, for checks that must cover them all.
inline constexpr std::array<const char*, 23> Fixed = {
    HighScore, HighScoreSt, Stage,     upAch,  Zorvu,     logged,  From,     HighScoreB, HighScoreT, LangState,
    Rest,      sfx,         RateCheck, LvlNum, LastLevel, Restart, DiaCount, difficulty, ez,         CourseLevel,
    NightMode, BlackSeen, HighScoreD};

// What each key may hold; the store reads a value outside its key's range (a hand edit, a
// damaged row) as never written. Each range covers what the games can reach, with room to
// spare, and keeps every formula on the value inside an int.
inline constexpr int CountMax = 1'000'000'000;  // counts one event at a time: beyond any player, +1 still fits

inline const eng::KeyRanges& Ranges() {
    static const eng::KeyRanges table = [] {
        eng::KeyRanges t{
            // Bests are only compared and shown, so any score an int can count is fine.
            {HighScore, {0, INT_MAX}},
            {HighScoreSt, {0, INT_MAX}},
            {HighScoreB, {0, INT_MAX}},
            {HighScoreT, {0, INT_MAX}},
            {HighScoreD, {0, INT_MAX}},
            // A stage s game scores s + 1 a cube and 5 s a row over some 2 s cubes, about
            // 2 * 10^8 at the top; reaching it would take some 10^8 cubes. Below 0 cubes score
            // nothing and the board starts short of rows.
            {Stage, {0, 10'000}},
            {upAch, {0, INT_MAX}},  // only compared with the combo being played
            {Zorvu, {0, 1}},
            {logged, {0, 1}},
            {From, {0, 1}},
            {NightMode, {0, 1}},
            {BlackSeen, {0, 1}},
            {LangState, {0, 2}},
            {Rest, {0, 1}},
            {sfx, {-80, 0}},
            {RateCheck, {0, CountMax}},  // the number puzzle counts on past 99
            {LvlNum, {0, CountMax}},
            {LastLevel, {0, CountMax}},
            {Restart, {0, 3}},
            {DiaCount, {0, CountMax}},  // a skip spends 5 only when there are 5
            {difficulty, {0, 20}},      // five chunks of cost 3 at most, a black chunk 1 more
            {ez, {0, 1}},
            {CourseLevel, {0, CountMax}},
        };
        for (int n = 0; n < ChunkCount; ++n) {
            // Any code reaches the rebuild, which leaves out a chunk whose code names no tier.
            t.Set(TierChunk(n), {INT_MIN, INT_MAX});
            // Indexes into the course's template lists; the rebuild still checks them against
            // the lists it has.
            t.Set(RowChunk(n), {0, 255});
            t.Set(BlackChunk(n), {0, 255});
        }
        return t;
    }();
    return table;
}

}  // namespace PrefKeys
