// After a cut on the number puzzle's board: the gravity settle and the top check, the row rise
// (from below, or the falling variant), the time game's timer, the two game ends with the best
// score, the revive, and the empty-row collapse.
#include <algorithm>

#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/common/SceneOps.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/ShapeCheckerB.h"
#include "game/numoria/TileParentB.h"

using namespace sceneops;

namespace R = NumoriaRules;

namespace {
// Columns run along x and rows along z, one unit each. Rows outside 0 to 8 are valid too: the rise
// starts its cubes at row -1 and the fall at row kRows, just off the board.
eng::Vec3 SlotPosition(int c, int r) { return eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r)); }
}  // namespace

// Walks the slots once and stays on a cube, frame by frame, until its decreasing flag drops. With
// nothing moving it finishes without waiting a frame.
eng::Routine BoardManagerB::WaitForMoves() {
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < kRows; ++r)
            while (CubeManB* cube = CubeAt(c, r)) {
                if (!cube->decreasing) break;
                co_await eng::NextFrame();
            }
}

// ---- the gravity settle and the top check ----

eng::Routine BoardManagerB::DecreaseRowCo() {
    for (int c = 0; c < width; ++c) {
        Column& slots = allBlocks[static_cast<std::size_t>(c)];
        R::Column before{};
        for (int r = 0; r < kRows; ++r) before[static_cast<std::size_t>(r)] = {r, On(c, r)};
        const R::Column after = R::SettleColumn(before);
        // This has to be a copy: PlaceInSlot rewrites the column while later rows still look up
        // their object by its old row. If after[1].id is 2, the object from old[2] goes to slot 1
        // and glides there through DecreaseBlockRow(1).
        const Column old = slots;
        for (int r = 0; r < kRows; ++r) {
            const R::Slot s = after[static_cast<std::size_t>(r)];
            eng::SceneObject* obj = old[static_cast<std::size_t>(s.id)];
            PlaceInSlot(obj, c, r);
            CubeManB* cube = obj->GetComponent<CubeManB>();
            if (!cube) continue;
            // Cubes that are off jump to their slot unseen; cubes that are on move only if their
            // row changed.
            if (!s.on) cube->PlaceAt(SlotPosition(c, r));
            else if (s.id != r) cube->DecreaseBlockRow(r);
        }
    }
    co_await eng::Wait(0.1);
    co_await WaitForMoves();
    // The check waits for the settle, so a cube that merely passed through the top row does not
    // end the game. No row rises after an end.
    if (TopColumn() >= 0) {
        GameEnd(true);
        co_return;
    }
    // Started under its own name so that MatchFound can stop it by that name.
    StartRoutine("IncreaseFullRow", IncreaseFullRow());
}

// ---- the row rise ----

eng::Routine BoardManagerB::IncreaseFullRow() {
    if (side) FallFromAbove();
    else RiseFromBelow();
    co_await eng::NextFrame();
    PlaySound(whipSound);
    if (TopColumn() >= 0 && sc) sc->AlertRed();
    tryin = 0;
    // MatchFound cancels this call by the same name, so a match made within the delay is not wiped
    // out by a new target.
    Invoke("NewGoal", 0.25, [this] { NewGoal(); });
}

// Rotates the existing objects instead of creating any: the top row's objects become the new
// bottom row and every other row moves up one slot.
void BoardManagerB::RiseFromBelow() {
    std::vector<eng::SceneObject*> aside(static_cast<std::size_t>(width));
    BlacksToCut.clear();
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* top = SlotAt(c, R::kTopRow);
        aside[static_cast<std::size_t>(c)] = top;
        BlacksToCut.push_back(top);
        if (auto* cube = top->GetComponent<CubeManB>()) cube->PlaceAt(SlotPosition(c, -1));
    }
    // Goes from the top down so that slot i + 1 has already been emptied, or kept in aside, before
    // it is overwritten.
    for (int i = R::kTopRow - 1; i >= 0; --i) {
        for (int c = 0; c < width; ++c) {
            eng::SceneObject* obj = SlotAt(c, i);
            CubeManB* cube = obj->GetComponent<CubeManB>();
            if (cube && obj->activeSelf()) {
                cube->IncreaseBlockRow(i + 1);
                if (i + 1 == R::kTopRow) cube->Alert();
            } else if (cube) {
                // Cubes that are off follow without animation, so each object still stands where
                // its slot is.
                cube->PlaceAt(SlotPosition(c, i + 1));
            }
            PlaceInSlot(obj, c, i + 1);
        }
    }

    // The relief step comes first because the pressure is computed from the multiplier it leaves
    // behind. The results then go back to the fields for the next rise.
    R::RiseState rs{oneLimit, relief, randmMultplier};
    const R::Dice dice = R::DiceOf(random());
    R::ReliefStep(rs, height, dice);
    const R::Pressure p = R::PressureOf(dice.value() * rs.randmMultplier);
    oneLimit = rs.oneLimit + p.oneLimitAdd;
    relief = rs.relief;
    randmMultplier = rs.randmMultplier;

    // The chosen cubes draw their numbers first; the rest of the row follows in column order.
    const int first = std::min(height > 1 ? p.count : 5, static_cast<int>(BlacksToCut.size()));
    // Erasing each pick keeps a cube from being chosen twice. With width 8 and a count of 3, three
    // random cubes switch on here and the other five in the loop below, so the new row is always
    // full.
    for (int i = 0; i < first; ++i) {
        const int at = dice.range(0, static_cast<int>(BlacksToCut.size()));
        BlacksToCut[static_cast<std::size_t>(at)]->SetActive(true);
        BlacksToCut.erase(BlacksToCut.begin() + at);
    }
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* obj = aside[static_cast<std::size_t>(c)];
        PlaceInSlot(obj, c, 0);
        obj->SetActive(true);
        if (auto* cube = obj->GetComponent<CubeManB>()) cube->IncreaseBlockRow(0);
    }
    BlacksToCut.clear();
}

// Reuses the objects of the row at the fill level, lifted above the board. Below height 3 the
// whole row falls; from 3 on, only a random pick is switched on.
void BoardManagerB::FallFromAbove() {
    const int row = std::clamp(height, 0, R::kTopRow);
    BlacksToCut.clear();
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* obj = SlotAt(c, row);
        BlacksToCut.push_back(obj);
        if (auto* cube = obj->GetComponent<CubeManB>()) cube->PlaceAt(SlotPosition(c, R::kRows));
    }
    if (height >= 3) {
        const R::Dice dice = R::DiceOf(random());
        // Once oneLimit passes 10 no value is drawn, and the count depends on oneLimit alone.
        const float v = oneLimit > 10 ? 0.0f : dice.value();
        int k = R::FallCount(v * randmMultplier, oneLimit);
        std::vector<eng::SceneObject*> pick = BlacksToCut;
        for (; k > 0 && !pick.empty(); --k) {
            const int at = dice.range(0, static_cast<int>(pick.size()));
            pick[static_cast<std::size_t>(at)]->SetActive(true);
            pick.erase(pick.begin() + at);
        }
    }
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* obj = SlotAt(c, row);
        CubeManB* cube = obj->GetComponent<CubeManB>();
        if (!cube) continue;
        if (height < 3) obj->SetActive(true);
        if (obj->activeSelf()) cube->DecreaseBlockRow(row);
        else cube->PlaceAt(SlotPosition(c, row));
    }
    BlacksToCut.clear();
}

// ---- the timer of the time game ----

eng::Routine BoardManagerB::CountTimer() {
    // The bar shows a tenth per second left, so 4 seconds read as 0.4. The loop leaves before
    // drawing a negative fill.
    float t = R::kTimerSeconds;
    if (timeImg) timeImg->fillAmount = 1;
    for (;;) {
        co_await eng::NextFrame();
        t -= DeltaTime();
        if (t <= 0) break;
        if (timeImg) timeImg->fillAmount = t * 0.1f;
    }
    if (timeImg) timeImg->fillAmount = 0;
    // A time-out with a cube in the top row passes false, so this end never offers a revive.
    if (TopColumn() >= 0) {
        GameEnd(false);
        co_return;
    }
    // Drops the selection before the row rises. The target drawn at once lets play go on during
    // the rise, whose own delayed NewGoal draws again unless a match stops it.
    NoMacth();
    StartRoutine("IncreaseFullRow", IncreaseFullRow());
    NewGoal();
}

// ---- the game ends ----

void BoardManagerB::AlertTopRow() {
    for (int c = 0; c < width; ++c)
        if (On(c, R::kTopRow))
            if (CubeManB* cube = CubeAt(c, R::kTopRow)) cube->Alert();
}

void BoardManagerB::BestUpdate() {
    // A reference, so the assignment below updates the field of the mode being played. Equalling
    // the best changes nothing.
    int& best = timeMode ? highScoreSt : highScore;
    if (Score <= best) return;
    best = Score;
    prefs().RaiseInt(timeMode ? PrefKeys::HighScoreT : PrefKeys::HighScoreB, best);
    SetText(scoreTxt, R::BestMessage(Score, lang));
    SetText(timeMode ? highStTxt : highSTxt, std::to_string(best));
}

void BoardManagerB::GameEnd(bool topEnd) {
    gameOver = true;
    canDraw = false;
    StopRoutine("CountTimer");
    if (sc) sc->LvlEnd();
    AlertTopRow();
    BestUpdate();
    // An ended game cannot be resumed. After a revive, the next target drawn stores it again if
    // games are being kept.
    DiscardSave();
    topEnded_ = topEnd;
    const bool offer = topEnd && !revieved && !reviveOffered_;
    // Remembers the offer even if the player lets it lapse, so a second top end goes straight to
    // the restart button.
    reviveOffered_ = reviveOffered_ || offer;
    // The revive button is up exactly while a revive is on offer.
    Show(reviveButton, offer);
    Show(restButton, !offer);
    if (offer) StartRoutine("ReviveCountdown", ReviveCountdown());
}

// ---- the revive ----

eng::Routine BoardManagerB::ReviveCountdown() {
    // After the pause the fill loses 0.005 every 0.03 seconds, about 200 steps or 6 seconds.
    // Clearing reviveCounting ends it early, and both ways out swap the buttons.
    co_await eng::Wait(0.8);
    reviveCounting = true;
    float fill = 1;
    if (reviveImg) reviveImg->fillAmount = fill;
    while (fill > 0 && reviveCounting) {
        co_await eng::Wait(0.03);
        fill -= 0.005f;
        if (reviveImg) reviveImg->fillAmount = std::max(fill, 0.0f);
    }
    reviveCounting = false;
    Show(reviveButton, false);
    Show(restButton, true);
}

void BoardManagerB::ReviveRequest() {
    reviveCounting = false;
    revieving = true;
    Revive();
    revieving = false;
}

void BoardManagerB::Revive() {
    // Only a top end that has not been revived yet can be undone.
    if (!gameOver || !topEnded_ || revieved) return;
    topEnded_ = false;
    StopRoutine("ReviveCountdown");
    canDraw = false;
    revieved = true;
    if (sc) sc->DropEndPanel();
    Show(reviveButton, false);
    Show(restButton, true);
    // BestUpdate may have put its message in this text, so the plain score is restored.
    SetText(scoreTxt, std::to_string(Score));
    gameOver = false;
    // Clears rows 0 to 5, leaving at most three cubes per column. They settle to rows 0 to 2, so
    // the top check passes and the usual rise and new target restart play.
    for (int c = 0; c < width; ++c)
        for (int r = 0; r <= 5; ++r) Show(SlotAt(c, r), false);
    StartRoutine("DecreaseRowCo", DecreaseRowCo());
}

// ---- the empty-row collapse ----

eng::Routine BoardManagerB::PreDecreaseFullRow() {
    for (int r = 0; r < std::min(height, kRows); ++r) {
        bool empty = true;
        for (int c = 0; c < width; ++c) empty = empty && !On(c, r);
        if (empty && r < static_cast<int>(TileParents.size()) && TileParents[static_cast<std::size_t>(r)])
            TileParents[static_cast<std::size_t>(r)]->BackTileF();
    }
    StartRoutine("DecreaseFullRow", DecreaseFullRow());
    co_await eng::NextFrame();
}

// Removes empty rows below the fill level one at a time, then either extends the streak or ends
// it. Each collapse lowers height, which takes the parked empty row out of the scan and lets the
// loop finish.
eng::Routine BoardManagerB::DecreaseFullRow() {
    for (;;) {
        int i = 0;
        while (i < std::min(height, kRows)) {
            nullCount = 0;
            for (int c = 0; c < width; ++c)
                if (!On(c, i)) ++nullCount;
            // The index stays put after a collapse because the row above has moved into it. With
            // height 5 and rows 1 and 2 empty, row 1 collapses twice, leaving height 3 and upCount
            // 2.
            if (nullCount < width) {
                ++i;
                continue;
            }
            upCount += 1;
            const int topRow = std::min(height, kRows) - 1;
            std::vector<eng::SceneObject*> row(static_cast<std::size_t>(width));
            for (int c = 0; c < width; ++c) {
                row[static_cast<std::size_t>(c)] = SlotAt(c, i);
                if (CubeManB* cube = CubeAt(c, i)) cube->PlaceAt(SlotPosition(c, topRow));
            }
            // Goes upward, the reverse of the rise, so each slot j - 1 is already vacated when it
            // is filled.
            for (int j = i + 1; j <= topRow; ++j) {
                for (int c = 0; c < width; ++c) {
                    eng::SceneObject* obj = SlotAt(c, j);
                    if (CubeManB* cube = obj->GetComponent<CubeManB>()) {
                        if (obj->activeSelf()) cube->DecreaseBlockRow(j - 1);
                        else cube->PlaceAt(SlotPosition(c, j - 1));
                    }
                    PlaceInSlot(obj, c, j - 1);
                }
            }
            // The emptied row waits on top, so every slot keeps a cube while the rest moves.
            for (int c = 0; c < width; ++c) PlaceInSlot(row[static_cast<std::size_t>(c)], c, topRow);
            if (i < topRow) PlaySound(whipSound);
            co_await WaitForMoves();
            height -= 1;
            if (height == 7 && sc) sc->BackRed();
        }
        // A checkAgain set while the moves were awaited asks for another scan from row 0.
        if (!checkAgain) break;
        checkAgain = false;
    }
    // A turn without a collapse breaks the streak. Only tetMode still gets a new row here;
    // otherwise just a new target is drawn.
    if (upCount == 0) {
        upCleared = 0;
        SetText(scoreTxt, std::to_string(Score));
        if (tetMode) {
            StartRoutine("IncreaseFullRow", IncreaseFullRow());
        } else {
            tryin = 0;
            Invoke("NewGoal", 0.25, [this] { NewGoal(); });
        }
        co_return;
    }
    // The streak adds up over consecutive turns: 1 row, then 2, gives 3, and CheckCutting then
    // pays four times the target.
    upCleared += upCount;
    SetText(scoreTxt, R::ScoreLine(Score, upCleared));
    upCount = 0;
    tryin = 0;
    StartRoutine("IncreaseFullRow", IncreaseFullRow());
}
