// Rows rising from below, the two game ends with their score lines and stored bests, the
// one revive per game, and the undo of a trace that matched nothing.
#include <algorithm>
#include <array>

#include "engine/audio/SoundSource.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

using namespace sceneops;

namespace {
constexpr int kReviveSteps = 200;  // of 0.005 each, one per 0.03 s wait
}

// ---- the rise ----

bool BoardManager::RiseMoving() const { return riseMoving_ && IsRoutineRunning("IncreaseFullRow"); }

eng::Routine BoardManager::IncreaseFullRow() {
    riseMoving_ = true;
    // The top row's objects come back as the new bottom row. A scratch list of its own keeps a
    // trace that the rescue re-allowed meanwhile out of the way.
    std::array<eng::SceneObject*, kColumns> risen{};
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* o = allBlocks[c][kRows - 1];
        risen[static_cast<std::size_t>(c)] = o;
        o->transform.localPosition = eng::Vec3(static_cast<float>(c), 0.0f, 0.0f);
    }
    for (int r = kRows - 2; r >= 0; --r) {
        for (int c = 0; c < width; ++c) {
            eng::SceneObject* o = allBlocks[c][r];
            if (o->activeSelf())
                o->GetComponent<CubeMan>()->IncreaseBlockRow(r + 1);
            else
                o->transform.localPosition = eng::Vec3(o->transform.localPosition.x, 0.0f, static_cast<float>(r + 1));
            PlaceInSlot(o, c, r + 1);
        }
    }
    co_await eng::Wait(0.1);
    if (whipSound) {
        whipSound->volume = 0.7f;
        whipSound->pitch = 0.65f;
        whipSound->Play();
    }
    while (AnyCubeMoving(kColumns, kRows)) co_await eng::NextFrame();

    for (int c = 0; c < width; ++c) {
        eng::SceneObject* o = risen[static_cast<std::size_t>(c)];
        PlaceInSlot(o, c, 0);
        o->SetActive(true);
        o->GetComponent<CubeMan>()->ReSpawn();
    }
    NeighboursFill();
    // The next fit check measures the stack again; until then the scans must stay on the board.
    height = std::min(height + 1, kRows);
    riseMoving_ = false;
    FreshFitCheck();
    co_await eng::NextFrame();
}

// ---- game ends ----

void BoardManager::SetEndPanelSprite(const char* sprite) {
    if (!endScoreTxt) return;
    eng::SceneObject* panel = endScoreTxt->gameObject().parent();
    if (!panel) return;
    if (auto* img = panel->GetComponent<eng::Image>()) img->sprite = sprite;
}

void BoardManager::GameEndCommon() {
    if (revieved) {
        SetText(scoreTxt, "");
        SetText(bestScoreTxt, "");
    } else {
        StartRoutine("ReviveCountdown", ReviveCountdown());
    }
    ShowOf(pwrButton, false);
    canDraw = false;
    gameOver = true;
    // A lost game is over, whether or not a revive brings it back: a revived one is saved
    // again when its next turn ends.
    DiscardSave(PlayedMode());
    if (sc) sc->LvlEnd();
}

void BoardManager::NoFitEnd() {
    // Two fit checks can run back to back; the second must not end the game again (it would
    // start a second countdown and toggle the end screen away). Nor is a completed stage,
    // whose success screen is up, lost after all.
    if (gameOver || lvlCompleted) return;
    GameEndCommon();
    DePwr();
    // A level's points are not a mode's score: they set no best.
    if (!levelMode && tetMode && Score > highScore) {
        prefs().RaiseInt(PrefKeys::HighScore, Score);
        highScore = Score;
        SetText(endScoreTxt, "NEW HIGHSCORE!\n" + std::to_string(Score));
        SetText(bestScoreTxt, "");
    } else if (!levelMode && staticMode && Score > highScoreSt) {
        prefs().RaiseInt(PrefKeys::HighScoreSt, Score);
        highScoreSt = Score;
        SetText(endScoreTxt, "NEW HIGHSCORE!\n" + std::to_string(Score));
        SetText(bestScoreTxt, "");
        SetText(highStTxt, "Best\n" + std::to_string(highScoreSt));
    } else {
        SetText(endScoreTxt, "SCORE\n" + std::to_string(Score));
    }
}

void BoardManager::TopEnd() {
    if (gameOver || lvlCompleted) return;
    GameEndCommon();
    for (int c = 0; c < width; ++c) {
        eng::SceneObject* o = allBlocks[c][kRows - 1];
        if (o->activeSelf()) o->GetComponent<CubeMan>()->Alerting();
    }
    if (!levelMode && Score > highScore) {
        prefs().RaiseInt(PrefKeys::HighScore, Score);
        highScore = Score;
        SetText(endScoreTxt, "NEW HIGHSCORE\n" + std::to_string(Score));
    } else {
        SetText(endScoreTxt, "SCORE\n" + std::to_string(Score));
    }
}

eng::Routine BoardManager::AlertSounds() {
    for (int i = 0; i < 3; ++i) {
        PlaySound(clickSound);
        co_await eng::Wait(0.4);
    }
}

// ---- revive ----

eng::Routine BoardManager::ReviveCountdown() {
    co_await eng::Wait(0.8);
    reviveCounting = true;
    if (reviveImg) reviveImg->fillAmount = 1;
    int step = 0;
    // Counted in whole steps so that 200 of them end exactly at an empty ring.
    while (step < kReviveSteps && reviveCounting) {
        step += 1;
        if (reviveImg) reviveImg->fillAmount = std::max(0.0f, 1.0f - 0.005f * static_cast<float>(step));
        co_await eng::Wait(0.03);
    }
    if (step < kReviveSteps) co_return;
    Show(reviveButton, false);
    SetEndPanelSprite("return");
    Show(restButton, true);
    SetText(bestScoreTxt, "");
    SetText(scoreTxt, "");
}

void BoardManager::ReviveRequest() {
    reviveCounting = false;
    StopRoutine("ReviveCountdown");
    revieving = true;
    GrantReward();
}

void BoardManager::GrantReward() {
    if (rowPwrActivated) {
        Show(arrows, true);
        powerupCount += 1;
        DePwr();
    } else {
        Revive();
    }
    revieving = false;
}

void BoardManager::Revive() {
    canDraw = false;
    revieved = true;
    if (sc && sc->EndUI) {
        sc->EndUI->alpha = 0;
        sc->EndUI->gameObject().SetActive(false);
    }
    Show(reviveButton, false);
    ShowOf(pwrButton, true);
    SetEndPanelSprite("return");
    Show(restButton, true);
    SetText(scoreTxt, std::to_string(Score));
    gameOver = false;

    const int rows = std::min(tetMode ? 6 : 5, height);
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < rows; ++r) {
            CubeMan* cube = CubeAt(c, r);
            if (cube->columnPow || cube->rowPow) {
                cube->columnPow = false;
                cube->rowPow = false;
                powerupCount -= 1;
            }
            // A black or double cube leaving the board hands its count back, as on a cut.
            if (cube->gameObject().activeSelf() && (cube->BlackBlock || cube->DoubleBlock)) blackCount -= 1;
            cube->BlackBlock = false;
            cube->DoubleBlock = false;
            cube->gameObject().SetActive(false);
        }
    }
    if (!tetMode && !staticMode) return;
    if (staticMode) SetText(bestScoreTxt, "Best " + std::to_string(highScoreSt));
    StartRoutine("PreDecreaseFullRow", PreDecreaseFullRow());
}

void BoardManager::ContinueEnd() {
    reviveCounting = false;
    StopRoutine("ReviveCountdown");
    Show(reviveButton, false);
    SetEndPanelSprite("return");
    Show(restButton, true);
    SetText(bestScoreTxt, "");
    SetText(scoreTxt, "");
}

// ---- mismatch ----

void BoardManager::NoMacth() {
    for (eng::SceneObject* o : CubesToCut)
        if (auto* cube = o->GetComponent<CubeMan>()) cube->BackToOrj();
    CubesToCut.clear();
    if (!gameOver) canDraw = true;
    if (noMatchCounter <= 2) NoMacthTuto();
}

void BoardManager::NoMacthTuto() {
    noMatchCounter += 1;
    if (noMatchCounter >= 3 && !tutoing) ShowMissHint();
}

void BoardManager::ShowMissHint() {
    Show(nomTuto, true);
    ShowOf(tutoTxt, true);
    SetText(tutoTxt, "Draw same shapes with same rotation");
    Invoke("EndTuto", 3.0, [this] { EndTuto(); });
}
