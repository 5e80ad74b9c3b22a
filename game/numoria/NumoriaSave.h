// A number-puzzle game in progress as it stands at the end of a turn (a target just drawn):
// the board's numbers, the mode, the counters that steer the next draws and the game's random
// state, so that a later launch goes on exactly there. Plain data with its byte form (a blob
// in the saved-game table) and the checks a record must pass before a board is built from it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace numoriasave {

// Bumped whenever the byte form changes; a record of another version is not read.
inline constexpr int kFormatVersion = 1;
inline constexpr int kRows = 9;
inline constexpr int kMaxColumns = 8;

struct Cube {
    bool on = false;
    std::uint8_t number = 1;  // 1 to 5
    std::uint8_t maxNum = 5;  // the bound of its last draw
};

struct SavedGame {
    bool tetMode = true, staticMode = false, classicFall = true, levelMode = false, timeMode = false, side = false;
    int width = 5;
    int height = 1;
    std::array<std::array<Cube, kRows>, kMaxColumns> board{};  // [column][row]; columns past width stay off
    int score = 0, lvlNum = 0;
    int numberGoal = 0, oldGoal = 0, tryin = 0;
    bool lowGoal = false, powAdded = false;
    float randmMultplier = 0;
    int oneLimit = 0, relief = 0, scoreFiveh = 0, upCleared = 0;
    // The revive of this game is used, and whether this scene has already offered one.
    bool revieved = false, reviveOffered = false;
    float barValue = 0, barMax = 0;
    int handed = 0;
    std::array<std::uint64_t, 4> rng{};
};

std::string Encode(const SavedGame& game);
void EncodeInto(const SavedGame& game, std::string& out);
// Reads and checks a record for a board width columns wide: empty when it holds a game that
// can be played on, else what is wrong with it (for the one warning). out is only complete on
// success.
std::string Decode(std::string_view bytes, int width, SavedGame& out);

}  // namespace numoriasave
