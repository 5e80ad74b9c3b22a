// A turn is kept as soon as its cut is accepted: the game as the trace ended goes into the
// mode's record and the trace into a record beside it, so a player who leaves (or loses the
// page) in the second of cubes and collapses that follows still has that turn. The end of the
// turn replaces both with the board as it came to rest; a game taken up from a kept cut plays
// that cut out again, through the same steps a finger takes, with the same draws.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

using gamesave::Cell;
using gamesave::Mode;

namespace {

std::size_t Index(Mode m) { return static_cast<std::size_t>(m); }

}  // namespace

const std::string& BoardManager::CutSlot(Mode mode) {
    // Kept, as the game's slot is: a turn's saves allocate nothing once warm.
    std::string& slot = cutSlots_[Index(mode)];
    if (slot.empty()) slot = gamesave::CutSlotName(SaveSlot(mode));
    return slot;
}

void BoardManager::KeepTrace() {
    tracedGame_.reset();
    tracedCells_.clear();
    // What SaveGame keeps, and only a trace of cubes on the board.
    if (!sc || !sc->gameplayStart || gameOver || lvlCompleted || CubesToCut.empty()) return;
    for (const eng::SceneObject* obj : CubesToCut) {
        bool found = false;
        for (int c = 0; c < kColumns && !found; ++c)
            for (int r = 0; r < kRows && !found; ++r)
                if (allBlocks[c][r] == obj) {
                    tracedCells_.push_back({c, r});
                    found = true;
                }
        if (!found) {
            tracedCells_.clear();
            return;
        }
    }
    tracedGame_ = CaptureGame();
}

void BoardManager::SaveAcceptedCut() {
    if (!tracedGame_) return;
    const Mode mode = tracedGame_->mode();
    gamesave::EncodeInto(*tracedGame_, saveBytes_);
    const bool stored = prefs().WriteRecord(SaveSlot(mode), gamesave::kFormatVersion, saveBytes_);
    saves_[Index(mode)] = std::move(tracedGame_);
    tracedGame_.reset();
    if (!stored) return;
    gamesave::EncodeCutInto(gamesave::RecordMark(saveBytes_), tracedCells_, cutBytes_);
    if (prefs().WriteRecord(CutSlot(mode), gamesave::kCutFormatVersion, cutBytes_))
        cuts_[Index(mode)] = tracedCells_;
}

void BoardManager::DropCut(Mode mode) {
    if (cuts_[Index(mode)].empty()) return;
    cuts_[Index(mode)].clear();
    prefs().EraseRecord(CutSlot(mode));
}

void BoardManager::LoadCuts() {
    const std::string where = prefs().Location();
    for (int m = 0; m < gamesave::kModeCount; ++m) {
        const Mode mode = static_cast<Mode>(m);
        cuts_[Index(mode)].clear();
        const std::string& slot = CutSlot(mode);
        const eng::SavedRecordRead read = prefs().ReadRecord(slot);
        if (!read.record && read.problem.empty()) continue;
        std::string why = read.problem;
        const eng::SavedRecordRead game = prefs().ReadRecord(SaveSlot(mode));
        // Left by a process that ended between writing the game and dropping its cut, or with
        // the game itself gone: nothing to warn about.
        bool stale = !saves_[Index(mode)] || !game.record;
        if (why.empty() && !stale) {
            gamesave::CutRead cut = gamesave::DecodeCut(read.record->version, read.record->data,
                                                        gamesave::RecordMark(game.record->data), *saves_[Index(mode)]);
            stale = cut.stale;
            why = cut.problem;
            if (why.empty() && !stale) {
                cuts_[Index(mode)] = std::move(cut.cells);
                continue;
            }
        }
        if (!why.empty())
            eng::Log::Warning("saved cut \"" + slot + "\"" + (where.empty() ? "" : " in " + where) +
                              " cannot be played out (" + why + "); the game goes on from before that cut");
        prefs().EraseRecord(slot);
    }
}

void BoardManager::PlayOutCut() {
    const std::vector<Cell> cells = cuts_[Index(PlayedMode())];
    if (cells.empty() || !canDraw) return;
    // The finger's own steps: down on the first cube, over the others, up.
    CubeAt(cells.front().column, cells.front().row)->OnPointerDown();
    for (std::size_t i = 1; i < cells.size(); ++i) CubeAt(cells[i].column, cells[i].row)->OnPointerEnter();
    CubeAt(cells.back().column, cells.back().row)->OnPointerUp();
}
