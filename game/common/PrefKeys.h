// Every key the games keep in the preference store, in one place, so the scenes agree on
// names and meanings. Every value is an int; a key never written reads 0, which is the
// first-launch state of each of them.
#pragma once
#include <array>
#include <string>

namespace PrefKeys {

// Block-shape puzzle.
inline constexpr const char* HighScore = "HighScore";      // best score of the rising mode
inline constexpr const char* HighScoreSt = "HighScoreSt";  // best score of the static mode
inline constexpr const char* Stage = "Stage";              // rising-mode stages completed; only grows
inline constexpr const char* upAch = "upAch";              // best combo multiplier reached (above 2)
inline constexpr const char* Zorvu = "Zorvu";              // 1 once the cross-promotion control was used
inline constexpr const char* logged = "logged";            // 1 after the first successful sign-in
inline constexpr const char* From = "From";                // 1 before a restart or a hand-over; never read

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

// The generated course is stored chunk by chunk, n = 0 .. ChunkCount - 1.
inline constexpr int ChunkCount = 5;
inline std::string TierChunk(int n) { return "TierChunk" + std::to_string(n); }    // 0, 1, 2 = tier 1, 2, 3
inline std::string RowChunk(int n) { return "RowChunk" + std::to_string(n); }      // template index in its tier
inline std::string BlackChunk(int n) { return "BlackChunk" + std::to_string(n); }  // black chunk before n; 0 none

// Every fixed key above, for checks that must cover them all.
inline constexpr std::array<const char*, 19> Fixed = {
    HighScore, HighScoreSt, Stage,  upAch,     Zorvu,   logged,   From,       HighScoreB, HighScoreT, LangState,
    Rest,      sfx,         RateCheck, LvlNum, LastLevel, Restart, DiaCount, difficulty, ez};

}  // namespace PrefKeys
