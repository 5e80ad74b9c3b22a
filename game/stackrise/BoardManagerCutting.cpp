// The cut of a matched trace and the collapse chain that follows it: empty rows (and, in the
// static mode, columns) collapse and score, power marks blast rows and columns, the combo
// step, and the gravity settle. Every branch ends in the fit check, the top check, the
// level-complete screen or the game end.
#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"
#include "game/stackrise/StackriseRules.h"
#include "game/stackrise/TileParent.h"

using namespace sceneops;

namespace {

// Pause after each cube in CheckCutting, so the length of a cut grows with the trace: ten cubes
// hold back the score caption and the collapses by 0.41.
constexpr double kCutStep = 0.041;

// A null slot counts as off, so the scans that use this treat it like a cube that has been cut.
bool On(eng::SceneObject* o) { return o && o->activeSelf(); }

void PlayAt(eng::SoundSource* s, float volume, float pitch) {
    if (!s) return;
    s->volume = volume;
    s->pitch = pitch;
    s->Play();
}

void SizeComboBox(eng::Text* comboTxt, eng::Vec2 size) {
    if (!comboTxt) return;
    if (auto* rt = comboTxt->gameObject().GetComponent<eng::RectTransform>()) rt->sizeDelta = size;
}

}  // namespace

void BoardManager::CollapsePoints() { Score += StackriseRules::CollapsePoints(stage, upCleared); }

// ---- the cut ----

void BoardManager::CCutting() {
    // Must come before the routine starts: CheckCutting switches cubes off and adds points as it
    // runs, while the record has to match the board the trace was made on. RefillBoard starts the
    // same routine without this step, because its cubes come from BlacksToCut and not from a
    // trace.
    SaveAcceptedCut();
    StartRoutine("CheckCutting", CheckCutting());
}

// Takes the cubes of CubesToCut one at a time with a pause after each, then does the once-per-cut
// work (streak bonus, caption, completion) and picks the follow-up for the mode. The list has to
// stay untouched while this waits, since the loop goes on by index after every pause.
eng::Routine BoardManager::CheckCutting() {
    noMatchCounter = 0;
    // Belongs to this cut alone, and PreDecreaseFullRow reads it. gravityPowered is not reset
    // here, because ComboStep needs it after the collapses.
    cPowered = false;
    eng::Vec3 lastPos{0.0f};
    const int cutCount = static_cast<int>(CubesToCut.size());

    for (std::size_t k = 0; k < CubesToCut.size(); ++k) {
        eng::SceneObject* obj = CubesToCut[k];
        auto* cube = obj->GetComponent<CubeMan>();
        if (cube->gravityPow)
            gravityPowered = true;
        else if (cube->columnPow)
            cPowered = true;

        // Level progress is counted in cubes, not points: with a maxValue of 30, the thirtieth
        // cube completes the level. The flag is acted on after the loop, so the rest of the trace
        // is still cut.
        if (levelMode) {
            if (sc && sc->ProgressSlider) {
                eng::Slider& bar = *sc->ProgressSlider;
                bar.SetValue(bar.value() + 1);
                if (bar.value() == bar.maxValue) lvlCompleted = true;
            }
        } else {
            Score += StackriseRules::CubePoints(stage);
            UpdateScoreLine();
            if (sc) {
                // The two supply values are worked out together from the Score that already
                // includes this cube, and both are written back so that the next cube starts from
                // them.
                const auto supply = StackriseRules::GrowSupply(Score, {scoreFiveh, sc->onerLimit}, stage);
                scoreFiveh = supply.scoreFiveh;
                sc->onerLimit = supply.onerLimit;
            }
            MilestoneCheck();
        }

        // Runs while the cube is still on and still double; both states may change in the next
        // step.
        cube->NeighbourCheck();
        // A double cube survives its first cut: it loses the double state but is not switched off,
        // so the line scans still see its slot as filled and its row cannot collapse yet.
        if (cube->DoubleBlock) {
            blackCount -= 1;
            cube->UndoDouble();
        } else {
            // The power marks stay on the switched-off cube: the scans below read them.
            obj->SetActive(false);
        }

        lastPos = obj->transform.position();
        BurstAt(lastPos);
        MoveDrop(lastPos);
        PlaySound(matchSound);
        co_await eng::Wait(kCutStep);
    }

    // The streak bonus is paid once per cut, whatever its length: with upCleared at 3, a trace of
    // four cubes and one of nine both get 3 extra points.
    Score += upCleared;
    SetText(plusAnimTxt, StackriseRules::CutCaption(cutCount, stage, upCleared));
    if (plusAnimTxt) {
        eng::SceneObject& caption = plusAnimTxt->gameObject();
        eng::SceneObject* holder = caption.parent() ? caption.parent() : &caption;
        // Places the caption at the last cube cut. Where there is a parent, the parent is moved,
        // so the caption keeps its own offset inside it.
        holder->transform.SetPosition(eng::Vec3(lastPos.x, 0.0f, lastPos.z));
    }
    ReplayAnim(plusAnimTxtAnim);
    // CollapseRow and CollapseColumn append their line to this list and then read it from index 0.
    // Cubes left over from the cut would be put into the top row or last column in place of the
    // collapsed ones.
    CubesToCut.clear();

    if (powAdded) {
        powAdded = false;
        blackCount -= 1;
    }

    if (lvlCompleted) {
        // The levels mode completes its level here. A stage that landing coins completed
        // while the cut ran (rising mode) has shown its end screen already: completing it
        // again would count the stage twice and toggle the end screen away.
        if (levelMode) {
            // The key is shared with the number puzzle's level progress, which may be further.
            prefs().RaiseInt(PrefKeys::LvlNum, lvlNum);
            DiscardSave(gamesave::Mode::Levels);
            // Raised after the won level has been recorded: winning level 7 records 7 and then
            // shows 8.
            lvlNum += 1;
            SetText(LvlsTxt, std::to_string(lvlNum));
            lvlCompleted = false;
            // The screen offers the next level, not a revive of the one just won.
            Show(reviveButton, false);
            SetEndPanelSprite("PlayImg");
            Show(restButton, true);
            if (sc) sc->LvlComp();
        } else {
            StageBest();  // the end of the cut scored after the completion
        }
        // A completed level or stage stops the chain here: no line scan, gravity settle or fit
        // check follows from this cut.
        co_return;
    }

    ReplayAnim(scoreTxtAnim);
    // The fill is a float, so anything above 0.999 is taken as full and gets no further share.
    if (pwrSliderImg && pwrSliderImg->fillAmount <= 0.999f) RowPowerupAdd();

    if ((tetMode && !lvlCompleted) || staticMode) {
        StartRoutine("PreDecreaseFullRow", PreDecreaseFullRow());
    } else if (eraseMode) {
        // Has to run while the cut's holes are still open, since it looks for black cubes beside
        // them. AutoFill closes one of those holes half a second later.
        BlackCheck();
        Invoke("AutoFill", 0.5, [this] { AutoFill(); });
    }
}

// ---- looking for empty rows and columns ----

int BoardManager::Lines(Axis a) const { return a == Axis::Rows ? height : width; }
int BoardManager::LineLength(Axis a) const { return a == Axis::Rows ? width : height; }
// allBlocks is indexed by column, then row. For rows, line is the row and k the column, so (Rows,
// 2, 5) gives allBlocks[5][2], while (Columns, 2, 5) gives allBlocks[2][5].
eng::SceneObject* BoardManager::SlotAlong(Axis a, int line, int k) const {
    return a == Axis::Rows ? allBlocks[k][line] : allBlocks[line][k];
}

void BoardManager::LineEffect(Axis a, int line) {
    if (a == Axis::Rows)
        StartRoutine("TileEffect", TileEffect(line));
    else
        StartRoutine("ColumnEffect", ColumnEffect(line));
}

// Starts the sweep effect on each wholly empty line and reports whether there was one. It moves no
// cubes; the collapse scans find the same lines again for themselves.
bool BoardManager::ShowEmptyLines(Axis a) {
    bool any = false;
    for (int i = 0; i < Lines(a); ++i) {
        nullCount = 0;
        for (int k = 0; k < LineLength(a); ++k) {
            if (On(SlotAlong(a, i, k))) {
                nullCount = 0;
                continue;
            }
            nullCount += 1;
            // nullCount falls back to 0 at each cube that is on, so it reaches the full length
            // only if the whole line is off: on a line of six, 6 at k = 5.
            if (nullCount == LineLength(a) && k == LineLength(a) - 1) {
                LineEffect(a, i);
                any = true;
            }
        }
    }
    return any;
}

// Chooses which scan goes first. An empty row with no column mark in the cut goes straight to the
// row scan after its sweep. Otherwise static mode scans columns first, and that scan hands over to
// the rows; the other modes scan rows at once.
eng::Routine BoardManager::PreDecreaseFullRow() {
    const bool emptyRow = ShowEmptyLines(Axis::Rows);
    if (emptyRow && !cPowered) {
        co_await eng::Wait(0.4);
        StartRoutine("DecreaseFullRow", DecreaseFullRow());
    } else if (staticMode) {
        StartRoutine("PreDecreaseFullColumn", PreDecreaseFullColumn());
    } else {
        StartRoutine("DecreaseFullRow", DecreaseFullRow());
    }
}

eng::Routine BoardManager::PreDecreaseFullColumn() {
    if (ShowEmptyLines(Axis::Columns)) co_await eng::Wait(0.5);
    StartRoutine("DecreaseFullColumn", DecreaseFullColumn());
}

// ---- blasts ----

// Every cube of the row lights up and goes off 0.3 s later; power marks met on the way fire too.
void BoardManager::BlastRowCubes(int row) {
    for (int c = 0; c < width; ++c) {
        CubeMan* cube = CubeAt(c, row);
        cube->HighLed();
        if (cube->gameObject().activeSelf()) BurstAt(cube->transform().position());
        if (cube->columnPow) {
            // Cleared before the column goes off, because CollapseEmptyLines looks for marks on
            // switched-off cubes and would fire this one a second time.
            cube->columnPow = false;
            powerupCount -= 1;
            StartRoutine("ColumnEffect", ColumnEffect(c));
            // A column blasted from a row gets no collapse of its own, so it is counted for the
            // combo here.
            upCount += 1;
            // Marks on the other cubes of this column are not fired here. They stay on the cubes
            // for the repeated scan to find once those are off.
            for (int r = 0; r < height; ++r) {
                CubeMan* other = CubeAt(c, r);
                other->HighLed();
                BurstAt(other->transform().position());
            }
        } else if (cube->rowPow) {
            // The row is already going off, so its own mark has nothing left to blast and is just
            // used up.
            cube->rowPow = false;
            powerupCount -= 1;
        }
    }
}

void BoardManager::BlastColumnCubes(int column) {
    for (int r = 0; r < height; ++r) {
        CubeMan* cube = CubeAt(column, r);
        cube->HighLed();
        if (cube->gameObject().activeSelf()) BurstAt(cube->transform().position());
        if (cube->rowPow) {
            cube->rowPow = false;
            powerupCount -= 1;
            // No upCount here, unlike the column in BlastRowCubes: the emptied row is counted by
            // CollapseRow when the row scan takes it.
            StartRoutine("TileEffect", TileEffect(r));
            for (int c = 0; c < width; ++c) {
                CubeMan* other = CubeAt(c, r);
                other->HighLed();
                if (other->gameObject().activeSelf()) BurstAt(other->transform().position());
            }
        } else if (cube->columnPow) {
            cube->columnPow = false;
            powerupCount -= 1;
        }
    }
}

// ---- collapses ----

eng::Routine BoardManager::CollapseRow(int i) {
    // Row i's cubes are parked at the top, the rows above move down one, and the parked cubes take
    // the top slots once nothing moves. With height 10 and i = 3, rows 4 to 9 become 3 to 8 and
    // the old row 3 becomes row 9. The count is what ComboStep later reads as lines cleared.
    upCount += 1;
    const int top = height - 1;
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* o = allBlocks[c][i];
        // The shift below gives these slots to the row above, so the list keeps hold of the cubes
        // until they get their new slots.
        CubesToCut.push_back(o);
        o->transform.localPosition = eng::Vec3(o->transform.localPosition.x, 0.0f, static_cast<float>(top));
    }
    // Goes from the bottom up, so each row moves into slots already vacated. From the top down, a
    // row would overwrite the one below before that had moved.
    for (int r = i + 1; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            eng::SceneObject* o = allBlocks[c][r];
            // Visible cubes travel to the new row and are waited for below; switched-off ones jump
            // there. The slots change at once for both, ahead of what is on screen.
            if (o->activeSelf())
                o->GetComponent<CubeMan>()->DecreaseBlockRow(r - 1);
            else
                o->transform.localPosition.z = static_cast<float>(r - 1);
            PlaceInSlot(o, c, r - 1);
        }
    }
    co_await eng::Wait(0.1);
    // Collapsing the top row makes nothing fall, so there is no whip sound.
    if (i != top) PlayAt(whipSound, 0.7f, 0.65f);
    while (AnyCubeMoving(width, height)) co_await eng::NextFrame();

    const bool erasePlacement = eraseMode && !staticMode;
    for (int c = 0; c < width && c < static_cast<int>(CubesToCut.size()); ++c) {
        eng::SceneObject* o = CubesToCut[static_cast<std::size_t>(c)];
        PlaceInSlot(o, c, top);
        if (!erasePlacement) {
            o->GetComponent<CubeMan>()->ReSpawn();
            o->SetActive(true);
        }
    }
    // In erase placement the row leaves the board: its cubes stay off and height drops, say from 8
    // to 7. Elsewhere the same cubes return as a new top row and height stays. The neighbour fill
    // comes after this, when slots and height are final.
    if (erasePlacement) height -= 1;

    NeighboursFill();
    CollapsePoints();
    UpdateScoreLine();
    MilestoneCheck();
    CubesToCut.clear();
}

eng::Routine BoardManager::CollapseColumn(int i) {
    // CollapseRow turned on its side: column i's cubes go to the last column and the columns
    // beyond it move one back. Width never shrinks here, so the cubes always return respawned.
    upCount += 1;
    const int last = width - 1;
    for (int r = 0; r < height; ++r) {
        eng::SceneObject* o = allBlocks[i][r];
        CubesToCut.push_back(o);
        o->transform.localPosition.x = static_cast<float>(last);
    }
    // Lowest column first, for the same reason as the rows: each target slot has already been
    // vacated.
    for (int c = i + 1; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            eng::SceneObject* o = allBlocks[c][r];
            if (o->activeSelf())
                o->GetComponent<CubeMan>()->DecreaseBlockColumn(c - 1);
            else
                o->transform.localPosition.x = static_cast<float>(c - 1);
            PlaceInSlot(o, c - 1, r);
        }
    }
    co_await eng::Wait(0.1);
    if (i != last) PlayAt(whipSound, 0.7f, 0.65f);
    while (AnyCubeMoving(width, height)) co_await eng::NextFrame();

    for (int r = 0; r < height && r < static_cast<int>(CubesToCut.size()); ++r) {
        eng::SceneObject* o = CubesToCut[static_cast<std::size_t>(r)];
        PlaceInSlot(o, last, r);
        o->GetComponent<CubeMan>()->ReSpawn();
        o->SetActive(true);
    }

    NeighboursFill();
    CollapsePoints();
    UpdateScoreLine();
    MilestoneCheck();
    CubesToCut.clear();
}

// ---- the collapse scans ----

// The row sweep plays over the blasted row; the column's effect comes first, then its cubes.
void BoardManager::BlastLine(Axis a, int line) {
    if (a == Axis::Rows) {
        BlastRowCubes(line);
        LineEffect(a, line);
    } else {
        LineEffect(a, line);
        BlastColumnCubes(line);
    }
}

// Takes the mark by reference so that it is cleared on the cube itself. checkAgain makes the scan
// start over when it ends, since a blast may empty lines it has already passed.
void BoardManager::FireMark(bool& mark) {
    checkAgain = true;
    mark = false;
    if (sc) PlaySound(sc->LvlCompSound);
    powerupCount -= 1;
}

// Empty lines collapse; a power mark met on an empty cube blasts its own line, which then
// collapses, or the crossing line. A column blasted from the row scan counts as cleared: no
// column collapse follows it; a row blasted from the column scan is the row scan's to collapse.
eng::Routine BoardManager::CollapseEmptyLines(Axis a) {
    const Axis cross = a == Axis::Rows ? Axis::Columns : Axis::Rows;
    // The line count is read again on each turn because CollapseRow may lower height.
    for (int i = 0; i < Lines(a); ++i) {
        nullCount = 0;
        for (int k = 0; k < LineLength(a); ++k) {
            eng::SceneObject* o = SlotAlong(a, i, k);
            if (o->activeSelf()) {
                nullCount = 0;
                continue;
            }
            nullCount += 1;
            CubeMan* cube = o->GetComponent<CubeMan>();
            bool& ownMark = a == Axis::Rows ? cube->rowPow : cube->columnPow;
            bool& crossMark = a == Axis::Rows ? cube->columnPow : cube->rowPow;
            bool collapse = false;
            // One switched-off cube with the line's own mark is enough; the line need not be empty
            // yet.
            if (ownMark) {
                FireMark(ownMark);
                BlastLine(a, i);
                // Blasted cubes go off 0.3 s after lighting up, so the wait must outlast that or
                // the line would collapse with cubes still on.
                co_await eng::Wait(0.5);
                collapse = true;
            } else if (crossMark) {
                // This branch comes before the empty-line test, so a line whose last empty cube
                // carries a crossing mark is not collapsed in this pass. checkAgain brings the
                // scan back to it, by then without the mark.
                FireMark(crossMark);
                if (cross == Axis::Columns) upCount += 1;
                // k is the place along the scanned line and so the number of the crossing one: a
                // mark at k = 4 of row 2 blasts column 4.
                BlastLine(cross, k);
                co_await eng::Wait(cross == Axis::Columns ? 0.4 : 0.5);
            } else if (nullCount == LineLength(a) && k == LineLength(a) - 1) {
                collapse = true;
            }
            if (collapse) {
                if (a == Axis::Rows)
                    co_await CollapseRow(i);
                else
                    co_await CollapseColumn(i);
                // The next line has moved into this one: scan it again from its start.
                nullCount = 0;
                k = -1;
                // The loop's ++k turns the -1 into 0. If the collapse shrank the board, i may now
                // lie past its end: after row 7 of eight goes, seven rows remain and there is no
                // row 7 to rescan.
                if (i >= Lines(a)) break;
            }
        }
    }
}

// Repeats the row scan until a pass fires no mark. Then erase modes settle the combo, and the
// others go straight to the fit check.
eng::Routine BoardManager::DecreaseFullRow() {
    co_await CollapseEmptyLines(Axis::Rows);
    if (checkAgain) {
        checkAgain = false;
        StartRoutine("DecreaseFullRow", DecreaseFullRow());
        co_return;
    }
    if (!eraseMode) {
        FreshFitCheck();
        co_return;
    }
    co_await ComboStep();
}

eng::Routine BoardManager::ComboStep() {
    namespace R = StackriseRules;
    // Works out the new streak from the old one and the lines cleared this turn, without storing
    // it. Both paths below must copy it back, including the one where nothing was cleared.
    const R::ComboTurn turn = R::ComboAfterTurn({upCleared, comboCounter}, upCount);
    if (upCount > 0) {
        upCleared = turn.combo.upCleared;
        // Pitch is the cap for all three: once it reaches the top, the volume and the caption box
        // stop growing too.
        if (clearSound && clearSound->pitch < R::kComboPitchTop) {
            clearSound->pitch += R::kComboPitchStep;
            clearSound->volume += R::kComboPitchStep;
            SizeComboBox(comboTxt, R::ComboBox(upCleared));
        }
        PlaySound(clearSound);
        if (comboTxt) {
            eng::SceneObject& caption = comboTxt->gameObject();
            caption.SetActive(false);
            eng::SceneObject* holder = caption.parent() ? caption.parent() : &caption;
            // effectZ is left by the latest TileEffect, so the caption appears level with the last
            // row swept.
            holder->transform.SetPosition(eng::Vec3(2.5f, 0.0f, effectZ));
            comboTxt->text = R::ComboCaption(upCleared);
            caption.SetActive(true);
        }
        comboCounter = turn.combo.comboCounter;
        UpdateScoreLine();
        ReplayAnim(scoreTxtAnim);
        if (sc) sc->Shake(upCleared);
        if (R::ComboRecord(upCleared, upAch)) {
            prefs().RaiseInt(PrefKeys::upAch, upCleared);
            upAch = upCleared;
            if (sc) sc->UpAchCheck();
        }
        // The lines have been paid for; left standing, they would count again in the next turn's
        // combo.
        upCount = 0;
        ResetScanState();
        // After a clear, holes are settled only if a gravity mark was cut. Static mode spends the
        // mark here, while the other modes leave the flag set.
        if (gravityPowered) {
            if (staticMode) gravityPowered = false;
            StartRoutine("DecreaseRowCo", DecreaseRowCo());
        } else {
            BoardCubes();
        }
        co_return;
    }

    upCleared = turn.combo.upCleared;
    comboCounter = turn.combo.comboCounter;
    UpdateScoreLine();
    if (turn.ended) {
        if (clearSound) {
            clearSound->pitch = R::kComboPitchAtRest;
            clearSound->volume = R::kComboPitchAtRest;
        }
        SizeComboBox(comboTxt, R::kComboBoxAtRest);
    }
    // The tet mode goes through the settle even when no line was cleared, because DecreaseRowCo
    // also holds the top check and starts the next rise.
    if (!tetMode) {
        FreshFitCheck();
    } else {
        StartRoutine("DecreaseRowCo", DecreaseRowCo());
    }
}

// Static mode only: its end hands over to the row scan.
eng::Routine BoardManager::DecreaseFullColumn() {
    co_await CollapseEmptyLines(Axis::Columns);
    if (checkAgain) {
        checkAgain = false;
        StartRoutine("DecreaseFullColumn", DecreaseFullColumn());
        co_return;
    }
    // Reached only after a column pass that fired no mark, so the row scan starts with the columns
    // finished.
    ResetScanState();
    StartRoutine("DecreaseFullRow", DecreaseFullRow());
}

// ---- effects ----

eng::Routine BoardManager::TileEffect(int i) {
    // A row outside TileParents gives null: the sweep and sound still play, at the effectZ of an
    // earlier row, and no tiles are turned back.
    TileParent* row = i >= 0 && i < static_cast<int>(TileParents.size()) ? TileParents[static_cast<std::size_t>(i)]
                                                                         : nullptr;
    if (row && row->sprites[3]) effectZ = row->sprites[3]->transform().position().z;
    if (eng::SceneObject* sweep = GetPooledEffectPart()) {
        sweep->transform.SetPosition(eng::Vec3(2.5f, 0.0f, effectZ));
        sweep->SetActive(true);
    }
    PlayAt(whipSound, 1.0f, 0.8f);
    co_await eng::Wait(0.35);
    if (row) row->BackTileF();
}

eng::Routine BoardManager::ColumnEffect(int i) {
    if (eng::SceneObject* fx = scene().Instantiate(ClEffPart)) {
        fx->transform.SetPosition(eng::Vec3(static_cast<float>(i), 1.1f, 4.0f));
        fx->transform.SetRotation(eng::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        fx->SetActive(true);
    }
    PlayAt(whipSound, 1.0f, 0.8f);
    // The one suspension in this body. Without it the function would not be a coroutine and would
    // have to return a Routine object itself.
    co_await eng::NextFrame();
}

// ---- the gravity settle ----

eng::Routine BoardManager::DecreaseRowCo() {
    // Walks each column upwards counting holes. The first cube above a gap pulls everything over
    // it down by the size of the gap, and the holes go to the top. With cubes at rows 0 and 3 and
    // holes at 1 and 2, the cube at 3 lands on 1 and the walk goes on from 2.
    for (int c = 0; c < width; ++c) {
        int holes = 0;
        CubesToCut.clear();
        for (int k = 0; k < kRows; ++k) {
            eng::SceneObject* o = allBlocks[c][k];
            if (!o->activeSelf()) {
                holes += 1;
                // Serves here as the list of holes: the shift overwrites their slots, and they
                // must be found again to be placed on top.
                CubesToCut.push_back(o);
                continue;
            }
            if (holes == 0) continue;
            for (int row = k; row < kRows; ++row) {
                eng::SceneObject* m = allBlocks[c][row];
                if (m->activeSelf())
                    m->GetComponent<CubeMan>()->DecreaseBlockRow(row - holes);
                else
                    m->transform.localPosition.z = static_cast<float>(row - holes);
                PlaceInSlot(m, c, row - holes);
            }
            for (std::size_t h = 0; h < CubesToCut.size(); ++h) {
                // The holes fill the top rows in the order they were met: with ten rows and two
                // holes, rows 8 and 9.
                const int newRow = kRows - holes + static_cast<int>(h);
                eng::SceneObject* hole = CubesToCut[h];
                hole->transform.localPosition = eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(newRow));
                PlaceInSlot(hole, c, newRow);
            }
            CubesToCut.clear();
            const int landed = k - holes;
            holes = 0;
            // Only a black cube that has just fallen to the bottom is collected, not one that was
            // already there. RefillBoard cuts the collected cubes.
            if (landed == 0 && CubeAt(c, 0)->BlackBlock) BlacksToCut.push_back(allBlocks[c][0]);
            k = landed;  // go on just above the cube that moved down
        }
    }
    CubesToCut.clear();

    co_await eng::Wait(0.2);
    while (AnyCubeMoving(width, kRows)) co_await eng::NextFrame();
    // The settle moved cubes between slots: their neighbour lists must follow.
    NeighboursFill();

    if (!tetMode) {
        // Tracing comes back through the fit check: a settled board where nothing fits must
        // end the game or bring the rescue, not wait for a trace that cannot be made.
        if (!lvlCompleted && !gameOver) {
            FreshFitCheck();
        }
        co_return;
    }

    // The top check. The cut's coins may still be on their way to fill the bar: its stage
    // check is heard before the top row is judged.
    for (int c = 0; c < width; ++c) {
        if (!On(allBlocks[c][kRows - 1])) continue;
        while (glowing || CoinsInFlight() > 0) co_await eng::NextFrame();
        // If the coins completed the stage meanwhile, a filled top row no longer ends the game.
        if (lvlCompleted) continue;
        TopEnd();
        co_return;
    }
    if (rowPwrActivated) {
        // The blast costs no rise; whether tracing comes back is the fit check's verdict.
        rowPwrActivated = false;
        FreshFitCheck();
    } else {
        StartRoutine("IncreaseFullRow", IncreaseFullRow());
    }
}

// ---- the levels-mode path ----

void BoardManager::BlackCheck() {
    auto turnPlain = [this](int c, int r) {
        CubeMan* cube = CubeAt(c, r);
        if (!cube || !cube->BlackBlock) return;
        cube->BackToOrj();
        BlackBurstAt(cube->transform().position());
    };
    // Each empty slot turns the black cubes directly above, below and beside it plain; diagonals
    // do not count. The edge tests keep the lookups on the board.
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            if (On(allBlocks[c][r])) continue;
            if (r > 0) turnPlain(c, r - 1);
            if (r < height - 1) turnPlain(c, r + 1);
            if (c < width - 1) turnPlain(c + 1, r);
            if (c > 0) turnPlain(c - 1, r);
        }
    }
}

// Brings back one cube per cut, at a random hole that touches a cube. A board with no cube left
// has no such hole and stays empty. CubesToCut is borrowed for the candidates and emptied again
// for the next trace.
void BoardManager::AutoFill() {
    CubesToCut.clear();
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            if (On(allBlocks[c][r])) continue;
            const bool besideCube = (r > 0 && On(allBlocks[c][r - 1])) ||
                                    (r < height - 1 && On(allBlocks[c][r + 1])) ||
                                    (c < width - 1 && On(allBlocks[c + 1][r])) || (c > 0 && On(allBlocks[c - 1][r]));
            if (besideCube) CubesToCut.push_back(allBlocks[c][r]);
        }
    }
    if (!CubesToCut.empty()) {
        // Relies on Range leaving out its upper bound: five candidates must give an index from 0
        // to 4.
        eng::SceneObject* grow = CubesToCut[static_cast<std::size_t>(random().Range(0, static_cast<int>(CubesToCut.size())))];
        grow->SetActive(true);
        grow->GetComponent<CubeMan>()->ReSpawn();
    }
    CubesToCut.clear();
    FreshFitCheck();
}

// Switches every empty slot back on with a respawned cube, then either cuts the black cubes that
// reached the bottom or gives tracing back.
void BoardManager::RefillBoard() {
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            eng::SceneObject* o = allBlocks[c][r];
            if (o->activeSelf()) continue;
            o->SetActive(true);
            o->GetComponent<CubeMan>()->ReSpawn();
        }
    }
    NeighboursFill();
    if (!BlacksToCut.empty()) {
        // Copied before BlacksToCut is emptied, because CheckCutting works from CubesToCut.
        CubesToCut.insert(CubesToCut.end(), BlacksToCut.begin(), BlacksToCut.end());
        for (eng::SceneObject* o : BlacksToCut) BurstAt(o->transform.position());
        BlacksToCut.clear();
        Invoke("CheckCutting", 0.1, [this] { StartRoutine("CheckCutting", CheckCutting()); });
    } else {
        // Given back only when no black cubes wait. Their cut uses CubesToCut, which a new trace
        // would fill at the same time.
        canDraw = true;
    }
}

void BoardManager::CheckLateCutting() {
    // Cubes still marked as drawn go off together, without the points, bursts and pauses of
    // CheckCutting, and the usual line scan follows.
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (CubeMan* cube = CubeAt(c, r); cube && cube->drawed) cube->gameObject().SetActive(false);
    StartRoutine("PreDecreaseFullRow", PreDecreaseFullRow());
}
