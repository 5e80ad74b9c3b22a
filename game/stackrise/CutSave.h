// The cut a turn was playing out when it was kept: the cubes of its accepted trace in the
// order they were traced, beside the game as that trace ended (GameSave.h). A game taken up
// again from there plays the cut out as the player made it, so a turn is kept from the moment
// its cut is accepted rather than from the end of the collapses a second later. The cut has a
// record of its own next to the game's, tied to that record's bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/stackrise/GameSave.h"

namespace gamesave {

inline constexpr int kCutFormatVersion = 1;

struct Cell {
    int column = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

// "Stackrise/rising/cut" beside the game's slot "Stackrise/rising".
std::string CutSlotName(const std::string& gameSlot);
// What ties a cut to the game record it was traced on.
std::uint64_t RecordMark(std::string_view gameRecord);

std::string EncodeCut(std::uint64_t mark, const std::vector<Cell>& cells);
// The same into out, whose room is reused.
void EncodeCutInto(std::uint64_t mark, const std::vector<Cell>& cells, std::string& out);

struct CutRead {
    std::vector<Cell> cells;
    bool stale = false;  // traced on another record (the game's own was written again since)
    std::string problem;  // why the bytes hold no cut that can be played on game
};
// Reads a cut record of this version against the game record it should belong to (its mark)
// and the game decoded from it: every cell on the board, none twice, each a cube that is on
// and not black, as a trace takes them.
CutRead DecodeCut(int version, std::string_view bytes, std::uint64_t mark, const SavedGame& game);

}  // namespace gamesave
