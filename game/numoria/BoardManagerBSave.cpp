// The number puzzle's game in progress kept between launches: stored at the end of every turn
// (a target drawn), dropped when the game ends or a level is completed (a new game's first turn
// writes over it), read back when the scene starts and rebuilt exactly when the player goes on
// with it from the home menu.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaRules.h"
#include "game/numoria/ShapeCheckerB.h"

using namespace sceneops;
using numoriasave::SavedGame;

namespace R = NumoriaRules;

std::optional<int> BoardManagerB::SavedScore() const {
    if (!saved_) return std::nullopt;
    return saved_->score;
}

SavedGame BoardManagerB::CaptureGame() const {
    SavedGame g;
    g.tetMode = tetMode;
    g.staticMode = staticMode;
    g.classicFall = classicFall;
    g.levelMode = levelMode;
    g.timeMode = timeMode;
    g.side = side;
    g.width = width;
    g.height = height;
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < kRows; ++r) {
            numoriasave::Cube& k = g.board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            const CubeManB* cube = CubeAt(c, r);
            if (!cube || !On(c, r)) continue;
            k.on = true;
            k.number = static_cast<std::uint8_t>(cube->number);
            k.maxNum = static_cast<std::uint8_t>(cube->maxNum);
        }
    }
    g.score = Score;
    g.lvlNum = lvlNum;
    g.numberGoal = numberGoal;
    g.oldGoal = oldGoal;
    g.tryin = tryin;
    g.lowGoal = lowGoal;
    g.powAdded = powAdded;
    g.randmMultplier = randmMultplier;
    g.oneLimit = oneLimit;
    g.relief = relief;
    g.scoreFiveh = scoreFiveh;
    g.upCleared = upCleared;
    g.revieved = revieved;
    g.reviveOffered = reviveOffered_;
    if (levelMode && sc && sc->ProgressSlider) {
        g.barValue = sc->ProgressSlider->value();
        g.barMax = sc->ProgressSlider->maxValue;
    }
    g.handed = handed;
    g.rng = const_cast<BoardManagerB*>(this)->random().State();
    return g;
}

void BoardManagerB::SaveGame() {
    // Only a game on screen and still going: the game under the home menu and the ends keep none.
    if (!keepsGame_ || gameOver || lvlCompleted) return;
    SavedGame g = CaptureGame();
    numoriasave::EncodeInto(g, saveBytes_);
    prefs().WriteRecord(SaveSlot(), numoriasave::kFormatVersion, saveBytes_);
    saved_ = std::move(g);
}

void BoardManagerB::DiscardSave() {
    if (!saved_) return;
    saved_.reset();
    prefs().EraseRecord(SaveSlot());
}

void BoardManagerB::LoadSave() {
    saved_.reset();
    const eng::SavedRecordRead read = prefs().ReadRecord(SaveSlot());
    if (!read.record && read.problem.empty()) return;
    std::string why = read.problem;
    SavedGame g;
    if (why.empty() && read.record->version != numoriasave::kFormatVersion)
        why = "it was written in format " + std::to_string(read.record->version) + ", this game reads format " +
              std::to_string(numoriasave::kFormatVersion);
    if (why.empty()) why = numoriasave::Decode(read.record->data, width, g);
    if (!why.empty()) {
        // The rest of the store is the player's and stays as it is.
        const std::string where = prefs().Location();
        eng::Log::Warning(std::string("saved game \"") + SaveSlot() + "\"" + (where.empty() ? "" : " in " + where) +
                          " cannot be resumed (" + why + "); discarded it");
        prefs().EraseRecord(SaveSlot());
        return;
    }
    saved_ = std::move(g);
}

void BoardManagerB::ApplyGame(const SavedGame& g) {
    HaltTurn();
    NoMacth();
    EndTuto();
    gameOver = false;
    lvlCompleted = false;
    canDraw = false;
    tetMode = g.tetMode;
    staticMode = g.staticMode;
    classicFall = g.classicFall;
    levelMode = g.levelMode;
    timeMode = g.timeMode;
    side = g.side;
    Score = g.score;
    lvlNum = g.lvlNum;
    numberGoal = g.numberGoal;
    oldGoal = g.oldGoal;
    tryin = g.tryin;
    lowGoal = g.lowGoal;
    powAdded = g.powAdded;
    randmMultplier = g.randmMultplier;
    oneLimit = g.oneLimit;
    relief = g.relief;
    scoreFiveh = g.scoreFiveh;
    upCount = 0;
    upCleared = g.upCleared;
    revieved = g.revieved;
    reviveOffered_ = g.reviveOffered;

    height = kRows;
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < kRows; ++r) {
            eng::SceneObject* o = SlotAt(c, r);
            Show(o, false);
            const numoriasave::Cube& k = g.board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (!k.on) continue;
            Show(o, true);
            if (CubeManB* cube = CubeAt(c, r)) {
                cube->number = k.number;
                cube->maxNum = k.maxNum;
                if (eng::SpriteRenderer* pic = cube->Picture())
                    pic->sprite = cube->cubeSprites[static_cast<std::size_t>(k.number - 1)];
            }
        }
    }
    height = g.height;
    // The cubes switched on above drew numbers of their own: the game's draws go on from the save.
    random().SetState(g.rng);

    ShowTimerPanel(timeMode);
    SetText(scoreTxt, R::ScoreLine(Score, upCleared));
    ShowOf(scoreTxt, !levelMode);
    if (sc) sc->ShowLevelBar(levelMode);
    if (levelMode) {
        ShowOf(highSTxt, false);
        if (sc && sc->ProgressSlider) {
            sc->ProgressSlider->SetMaxValue(g.barMax);
            sc->ProgressSlider->SetValue(g.barValue);
        }
        SetText(curLvlTxt, R::LevelCaption(lvlNum + 1, lang));
    } else if (const int best = timeMode ? highScoreSt : highScore; best > 0) {
        SetText(highSTxt, R::BestLine(best, lang));
        ShowOf(highSTxt, true);
    }
    ShowOf(curLvlTxt, levelMode);
    if (g.handed > 0) {
        // Back at the caption the player was reading.
        handed = g.handed - 1;
        Show(tutoButton, true);
        Tuto();
    }

    SetText(numberGoalTxt, std::to_string(numberGoal));
    numberCurrent = 0;
    SetText(numberCurrentTxt, "");
    canDraw = true;
    if (timeMode) StartRoutine("CountTimer", CountTimer());
}

bool BoardManagerB::ResumeGame() {
    if (!saved_) return false;
    const SavedGame g = *saved_;
    KeepGames();
    ApplyGame(g);
    return true;
}
