// Scene start, the mode starts, the effect pool and the tutorial of the number puzzle's board.
#include "game/numoria/BoardManagerB.h"

#include <cassert>

#include "engine/anim/Animation.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "game/numoria/NumoriaKeys.h"
#include "game/common/SceneOps.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/ShapeCheckerB.h"

using namespace sceneops;

namespace R = NumoriaRules;

// ---- small helpers ----

std::string BoardManagerB::SlotName(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

// Gives null outside the board and also before Start has filled allBlocks, so CubeAt and On can be
// asked about any column and row.
eng::SceneObject* BoardManagerB::SlotAt(int c, int r) const {
    if (c < 0 || c >= static_cast<int>(allBlocks.size()) || r < 0 || r >= kRows) return nullptr;
    return allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
}

CubeManB* BoardManagerB::CubeAt(int c, int r) const {
    eng::SceneObject* o = SlotAt(c, r);
    return o ? o->GetComponent<CubeManB>() : nullptr;
}

bool BoardManagerB::On(int c, int r) const {
    eng::SceneObject* o = SlotAt(c, r);
    return o && o->activeSelf();
}

// Does not check the range, so c and r must be a real slot. It keeps the object's name in step
// with its slot but does not move it; the caller sets the position. Whatever the slot held before
// is simply replaced.
void BoardManagerB::PlaceInSlot(eng::SceneObject* obj, int c, int r) {
    allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = obj;
    obj->name = SlotName(c, r);
}

bool BoardManagerB::AnyCubeMoving() const {
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < kRows; ++r)
            if (CubeManB* cube = CubeAt(c, r); cube && cube->decreasing) return true;
    return false;
}

// The leftmost column whose top row is occupied, or -1 when the top row is clear.
int BoardManagerB::TopColumn() const {
    for (int c = 0; c < width; ++c)
        if (On(c, R::kTopRow)) return c;
    return -1;
}

// Read from the routine itself rather than a flag, so stopping "CountTimer" in HaltTurn is enough
// to make this false.
bool BoardManagerB::TimerRunning() const { return IsRoutineRunning("CountTimer"); }

// ---- scene start ----

void BoardManagerB::Start() {
    // Seen from straight above, what lies lower is farther: backgrounds, then floor tiles, then
    // cubes, whatever row each stands in. (Sorted along the board's rows instead, the backdrop
    // at the board's middle would cover the lower rows and their cubes.)
    scene().System<eng::RenderSettings>().sortAxis = eng::Vec3(0, -1, 0);
    engine().targetFrameRate = 30;

    assert(width >= 5 && width <= kMaxColumns && "a new row switches five cubes on first");
    // The loops below index blocks without a further check, so there must be at least width *
    // height of them.
    assert(height == kRows && static_cast<int>(blocks.size()) >= width * height && "one cube per slot");
    allBlocks.assign(static_cast<std::size_t>(width), Column{});
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            // blockToUse runs on from column to column, so consecutive entries of blocks fill one
            // column from row 0 upwards before the next begins.
            eng::SceneObject* obj = blocks[static_cast<std::size_t>(blockToUse++)];
            PlaceInSlot(obj, c, r);
            obj->transform.localPosition = eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r));
        }
    }

    highScore = prefs().GetInt(PrefKeys::HighScoreB);
    highScoreSt = prefs().GetInt(PrefKeys::HighScoreT);
    SetText(highSClassicTxt, std::to_string(highScore));
    SetText(highStTxt, std::to_string(highScoreSt));
    // The stored number counts from 0 and the screen from 1: a stored 4 is shown as level 5.
    const int storedLevels = prefs().GetInt(PrefKeys::LvlNum);
    SetText(LvlsTxt, std::to_string(storedLevels + 1));
    lvlNum = storedLevels;

    // Five effects are made ahead and left switched off, which is how GetPooledPart recognises a
    // free one.
    for (int i = 0; i < 5; ++i) {
        if (eng::SceneObject* copy = scene().Instantiate(ExpPart)) {
            copy->SetActive(false);
            pooledParts.push_back(copy);
        }
    }

    lang = prefs().GetInt(PrefKeys::LangState);
    // 0 is taken as no language chosen yet. A system language other than Turkish stores English at
    // once, so the next start no longer comes through here.
    if (lang == 0) {
        if (engine().systemLanguage == "tr") {
            if (sc) sc->Lang();
        } else {
            lang = R::kEnglish;
            prefs().SetInt(PrefKeys::LangState, lang);
        }
    } else if (lang == R::kTurkish) {
        if (sc) sc->CheckLang();
    }

    LoadSave();
    // A returning player, or one with a game to go on with, meets the home menu over the
    // running game, unless the scene has just reloaded itself for a restart.
    const bool firstGame = highScore == 0 && highScoreSt == 0 && storedLevels == 0;
    // Asked on a line of its own: inside the condition below, short-circuiting could skip the
    // call.
    const bool reloaded = sc && sc->TakeReloadMark();
    const bool home = sc && (!firstGame || saved_) && !reloaded;
    // The game under the home menu is scenery: it must not write over the kept one.
    keepsGame_ = !home;
    ClassicFallMode();
    // The board can run without sc; the classic game has already been started by then.
    if (!sc) return;
    if (home) sc->ShowHome();
    sc->Starter();
}

// ---- modes ----

void BoardManagerB::HaltTurn() {
    // Routines are stopped by name. One that changes the slots and is missing from this list would
    // run on into the next game.
    for (const char* routine : {"DecreaseRowCo", "IncreaseFullRow", "CountTimer", "ReviveCountdown",
                                "PreDecreaseFullRow", "DecreaseFullRow"})
        StopRoutine(routine);
    CancelInvoke("NewGoal");
    reviveCounting = false;
    topEnded_ = false;
    checkAgain = false;
    BlacksToCut.clear();
    // A cube stopped halfway through a move would stay between rows, so each is put back at the
    // place its slot stands for: column 2, row 3 is (2, 0, 3).
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < kRows; ++r) {
            if (CubeManB* cube = CubeAt(c, r)) {
                cube->StopRoutine("Alerting");
                cube->PlaceAt(eng::Vec3(static_cast<float>(c), 0.0f, static_cast<float>(r)));
            }
        }
    }
}

// Leaves only row 0 switched on. Its cubes are switched off with the rest first, so they start
// over too. height is 1 afterwards, no longer the full row count, which is why loops over the
// whole board use kRows.
void BoardManagerB::FreshBottomRow() {
    height = 9;
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < kRows; ++r) Show(SlotAt(c, r), false);
        Show(SlotAt(c, 0), true);
    }
    height = 1;
}

void BoardManagerB::ShowTimerPanel(bool on) {
    // Switches the parent of the image, so everything else on that panel goes with it.
    if (timeImg && timeImg->gameObject().parent()) timeImg->gameObject().parent()->SetActive(on);
}

void BoardManagerB::ClassicFallMode() {
    // A plain classic game is no time game, even after one in this scene.
    timeMode = false;
    ShowTimerPanel(false);
    ClassicStart();
}

// Shared by the plain classic game and the time game. It reads timeMode but does not set it, so
// the caller must have done so: the flag decides which best score is shown and whether the
// tutorial runs.
void BoardManagerB::ClassicStart() {
    HaltTurn();
    tetMode = true;
    staticMode = false;
    classicFall = true;
    levelMode = false;
    lowGoal = false;
    revieved = false;
    upCount = 0;
    upCleared = 0;
    randmMultplier = 15;
    // A relief period left from an earlier game would restore the scale past its bound.
    relief = 0;
    scoreFiveh = 150;
    Score = 0;
    SetText(scoreTxt, "0");
    NoMacth();
    ShowOf(scoreTxt, true);
    ShowOf(curLvlTxt, false);
    const int best = timeMode ? highScoreSt : highScore;
    // With no best score yet, the line is left as it was.
    if (best > 0) {
        SetText(highSTxt, R::BestLine(best, lang));
        ShowOf(highSTxt, true);
    }
    FreshBottomRow();
    if (highScore < 1 || (timeMode && highScoreSt < 1)) {
        CancelInvoke();
        handed = 0;
        // EndTuto also hides tutoButton, so the button must be shown after it, and Tuto then
        // begins from step 0.
        EndTuto();
        Show(tutoButton, true);
        Tuto();
    }
    tryin = 0;
    NewGoal();
}

// Leaves tetMode on with classicFall and levelMode off, the combination that Restart takes for an
// endless game. The tutorial is shown only to a player with neither a classic best score nor a
// finished level.
void BoardManagerB::EndlessMode() {
    HaltTurn();
    timeMode = false;
    ShowTimerPanel(false);
    tetMode = true;
    staticMode = false;
    classicFall = false;
    levelMode = false;
    lowGoal = false;
    revieved = false;
    upCount = 0;
    upCleared = 0;
    randmMultplier = 10;
    oneLimit = -30;
    relief = 0;
    scoreFiveh = 200;
    Score = 0;
    SetText(scoreTxt, "0");
    ShowOf(scoreTxt, true);
    ShowOf(curLvlTxt, false);
    if (sc) sc->ShowLevelBar(false);
    FreshBottomRow();
    if (highScore <= 0 && lvlNum <= 0) {
        EndTuto();
        Show(tutoButton, true);
        Tuto();
    }
    tryin = 0;
    NewGoal();
}

void BoardManagerB::TimeModeStart() {
    // Set before ClassicStart, which then takes the best score from highScoreSt instead of
    // highScore.
    timeMode = true;
    ShowTimerPanel(true);
    ClassicStart();
}

void BoardManagerB::LevelsMode() {
    HaltTurn();
    timeMode = false;
    ShowTimerPanel(false);
    // lvlNum counts from 0, so a player with lvlNum 4 plays level 5; the caption, the bar and the
    // multiplier all use the raised number.
    const int level = lvlNum + 1;
    levelMode = true;
    ShowOf(scoreTxt, false);
    ShowOf(highSTxt, false);
    if (sc && sc->ProgressSlider) {
        sc->ProgressSlider->SetValue(0);
        sc->ShowLevelBar(true);
    }
    SetText(curLvlTxt, R::LevelCaption(level, lang));
    ShowOf(curLvlTxt, true);
    // The bar's length is worked out anew at each start of a level, after its value has gone back
    // to 0.
    const int barMax = R::LevelBarMax(level, R::DiceOf(random()));
    if (sc && sc->ProgressSlider) sc->ProgressSlider->SetMaxValue(static_cast<float>(barMax));
    randmMultplier = R::LevelMultiplier(level);

    tetMode = true;
    staticMode = false;
    classicFall = false;
    upCount = 0;
    upCleared = 0;
    oneLimit = -25;
    relief = 0;
    scoreFiveh = 200;
    Score = 0;
    SetText(scoreTxt, "0");
    FreshBottomRow();
    if (lvlNum <= 0) {
        EndTuto();
        Show(tutoButton, true);
        Tuto();
    }
    tryin = 0;
    NewGoal();
}

void BoardManagerB::StatcMode() {
    HaltTurn();
    upCount = 0;
    height = 9;
    upCleared = 0;
    NoMacth();
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Show(SlotAt(c, r), false);
            Show(SlotAt(c, r), true);
        }
    }
    tetMode = false;
    staticMode = true;
    Score = 0;
    scoreFiveh = 100;
    SetText(scoreTxt, "0");
    tryin = 0;
    NewGoal();
    LevelsMode();
}

// Chooses the start from the flags the last game left behind, so every mode start has to set them
// all for itself.
void BoardManagerB::Restart() {
    gameOver = false;
    height = 9;
    canDraw = false;
    NoMacth();
    if (sc) sc->BackRed();
    if (tetMode) {
        if (levelMode) LevelsMode();
        else if (classicFall && timeMode) ClassicStart();
        else if (classicFall) ClassicFallMode();
        else EndlessMode();
    } else if (staticMode) {
        StatcMode();
    }
    // The list is filled elsewhere, so its length and the entry are both checked before the
    // caption is written.
    if (sc && sc->txts.size() > 8 && sc->txts[8]) sc->txts[8]->text = R::ScoreCaption(lang);
}

void BoardManagerB::SideChange() { side = !side; }

void BoardManagerB::PowAdd() { powAdded = true; }

// Returns the effect still switched off, and the caller has to switch it on: until then the next
// call would hand out the same one. The pool grows when all are in use and is not shrunk here.
// Null means that no copy could be made.
eng::SceneObject* BoardManagerB::GetPooledPart() {
    for (eng::SceneObject* o : pooledParts)
        if (!o->activeInHierarchy()) return o;
    eng::SceneObject* copy = scene().Instantiate(ExpPart);
    if (!copy) return nullptr;
    copy->SetActive(false);
    pooledParts.push_back(copy);
    return copy;
}

// ---- the tutorial ----

void BoardManagerB::Tuto() {
    // handed is the step to show next, so each call shows one step and moves on: three calls show
    // captions 0, 1 and 2, and the fourth ends the tutorial.
    switch (handed) {
        case 0:
            // handed stays 0 on this way out, so the later steps are not reached either.
            if (highScore > 0) return;
            SetText(tutoTxt, R::TutorialCaption(0, lang));
            ShowOf(tutoTxt, true);
            Show(hand, true);
            handed = 1;
            break;
        case 1:
            SetText(tutoTxt, R::TutorialCaption(1, lang));
            Show(hand, false);
            Show(handTwo, true);
            PlaySound(matchSound);
            handed = 2;
            break;
        case 2:
            SetText(tutoTxt, R::TutorialCaption(2, lang));
            Show(handTwo, false);
            Show(handThree, true);
            PlaySound(matchSound);
            handed = 3;
            break;
        default:
            EndTuto();
            break;
    }
}

// Also works when no tutorial is running, so the mode starts call it first to return to step 0
// with every hand hidden.
void BoardManagerB::EndTuto() {
    handed = 0;
    SetText(tutoTxt, "");
    ShowOf(tutoTxt, false);
    Show(hand, false);
    Show(handTwo, false);
    Show(handThree, false);
    Show(tutoButton, false);
}
