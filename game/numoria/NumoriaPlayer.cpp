#include "game/numoria/NumoriaPlayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "game/numoria/BoardManagerB.h"
#include "game/numoria/CubeManB.h"
#include "game/numoria/NumoriaScene.h"
#include "game/numoria/ShapeCheckerB.h"

namespace numoria {
namespace {

using gesture::kMaxStepFrames;
using gesture::kMinStepFrames;
using gesture::kSettleFrames;
using gesture::Type;
using sceneops::Visible;

// Long enough for the time game's 10 s to run out.
constexpr int kDawdleFrames = 11 * 30;

// The block puzzle's controls on the way back: its prompts, its card for this game, and the
// control that leads from its game in play to its home screen.
constexpr const char* kAwayControls[] = {"ReviewNotNow", "RateClose", "MathLevel", "Starter"};

}  // namespace

std::optional<AutoMode> ParseAutoMode(std::string_view name) {
    if (name == "mixed") return AutoMode::Mixed;
    if (name == "classic") return AutoMode::Classic;
    if (name == "endless") return AutoMode::Endless;
    if (name == "time") return AutoMode::Time;
    if (name == "level") return AutoMode::Level;
    return std::nullopt;
}

const char* AutoModeName(AutoMode mode) {
    switch (mode) {
        case AutoMode::Mixed: return "mixed";
        case AutoMode::Classic: return "classic";
        case AutoMode::Endless: return "endless";
        case AutoMode::Time: return "time";
        case AutoMode::Level: return "level";
    }
    return "mixed";
}

std::string FormatGameLine(const GameRecord& g) {
    char line[256];
    std::snprintf(line, sizeof line, "game=%d mode=%s score=%d cuts=%d frames=%ld end=%s revived=%d", g.number,
                  g.mode.c_str(), g.score, g.cuts, g.frames, g.end.c_str(), g.revived ? 1 : 0);
    return line;
}

NumoriaPlayer::NumoriaPlayer(eng::Engine& engine, PlayerOptions options)
    : eng::Player(engine),
      engine_(engine),
      options_(options),
      driver_(engine, *this, options.stallFrames, /*warnUnheard=*/true),
      rng_(options.seed ^ 0x6e756d6f726961ULL) {
    cells_.reserve(BoardManagerB::kRows * BoardManagerB::kMaxColumns);
    cubes_.reserve(BoardManagerB::kRows * BoardManagerB::kMaxColumns);
}

void NumoriaPlayer::OnSceneLoaded(eng::Scene&) {
    // The old scene's objects are gone, and so is any touch in progress on them.
    rebind_ = true;
    gesture_ = Gesture::None;
    checking_ = Gesture::None;
    driver_.Cancel();
}

bool NumoriaPlayer::Bind() {
    if (rebind_) {
        rebind_ = false;
        eng::Scene* scene = engine_.activeScene();
        eng::SceneObject* o = scene ? scene->FindAny("BoardManagerB") : nullptr;
        bm_ = o ? o->GetComponent<BoardManagerB>() : nullptr;
        sc_ = bm_ ? bm_->sc : nullptr;
        if (!sc_) bm_ = nullptr;
    }
    return bm_ != nullptr;
}

AutoMode NumoriaPlayer::NextMode() const {
    if (options_.mode != AutoMode::Mixed) return options_.mode;
    constexpr AutoMode kTurn[] = {AutoMode::Classic, AutoMode::Endless, AutoMode::Time, AutoMode::Level};
    return kTurn[gamesPlayed_ % 4];
}

std::string NumoriaPlayer::RunningMode() const {
    if (bm_->levelMode) return "level";
    if (bm_->timeMode) return "time";
    return bm_->classicFall ? "classic" : "endless";
}

std::string NumoriaPlayer::BoardPicture() const {
    // Top row first: '.' off, the cube's number, '*' after a selected one.
    std::string out = "frame " + std::to_string(engine_.time().frameCount) + ", target " +
                      std::to_string(bm_->numberGoal) + ", sum " + std::to_string(bm_->numberCurrent) + ", board";
    for (int r = BoardManagerB::kRows - 1; r >= 0; --r) {
        out += r == BoardManagerB::kRows - 1 ? " " : "/";
        for (int c = 0; c < bm_->width; ++c) {
            const CubeManB* cube = bm_->CubeAt(c, r);
            if (!bm_->On(c, r) || !cube) {
                out += '.';
                continue;
            }
            out += static_cast<char>('0' + cube->number);
            if (cube->drawed) out += '*';
        }
    }
    return out;
}

void NumoriaPlayer::Fault(const std::string& what) { driver_.Fault(what); }

void NumoriaPlayer::StartRecord() {
    current_ = GameRecord{};
    current_.mode = RunningMode();
    recorded_ = false;
    reviveDecided_ = false;
}

void NumoriaPlayer::FinishGame() {
    current_.number = ++gamesPlayed_;
    current_.score = bm_->Score;
    recorded_ = true;
    if (onGame) onGame(current_);
    if (onGameEnd) onGameEnd(FormatGameLine(current_));
}

void NumoriaPlayer::BeforeFrame() {
    driver_.CountFrame();
    const bool bound = Bind();
    if (bound) Observe();
    if (!recorded_) ++current_.frames;

    if (driver_.Stalled()) {
        std::string state = "away from the game";
        if (bound) {
            char s[160];
            std::snprintf(s, sizeof s, "canDraw=%d gameOver=%d goin=%d moving=%d, ", bm_->canDraw, bm_->gameOver,
                          sc_->goin, bm_->AnyCubeMoving());
            state = s + BoardPicture();
        }
        Fault("the game took no touch for " + std::to_string(options_.stallFrames) + " frames (" + state +
              "); loading it afresh");
        recorded_ = true;  // the stuck game is not reported as played
        gesture_ = Gesture::None;
        driver_.Cancel();
        engine_.LoadScene(kNumoriaSceneName);
        return;
    }

    if (driver_.Busy()) {
        if (driver_.Due() && gesture_ == Gesture::Select && bm_) CheckSelectionStep();
        if (driver_.Advance()) checking_ = gesture_;
        return;
    }
    if (checking_ != Gesture::None) AfterGesture();
    if (driver_.Resting()) return;
    if (bound) Decide();
    else DecideAway();
}

void NumoriaPlayer::Observe() {
    const bool inPlay = !bm_->gameOver && !Visible(sc_->EndUI) && !Visible(sc_->homeUI) && bm_->canDraw;
    if (inPlay && recorded_) StartRecord();
}

void NumoriaPlayer::DecideAway() {
    // Out in the block puzzle on the way to the home menu: back in through its card.
    for (const char* name : kAwayControls)
        if (Tap(name)) return;
}

void NumoriaPlayer::Decide() {
    // A panel over the game: close it the way a player who wants to play on would.
    if (Visible(sc_->RateUI)) {
        Tap("CloseRate");
        return;
    }
    if (Visible(sc_->CreditsPanel)) {
        Tap("CloseCredits");
        return;
    }
    if (Visible(sc_->OptionsPanel)) {
        Tap("CloseOptions");
        return;
    }
    if (Visible(sc_->EndUI)) {
        DecideEnd();
        return;
    }
    if (Visible(sc_->homeUI)) {
        if (sc_->homeUI->alpha >= 1 && sc_->homeUI->blocksRaycasts) StartGameFromHome();
        return;
    }
    if (bm_->gameOver || !bm_->canDraw || bm_->AnyCubeMoving() || recorded_) return;
    // The tutorial's captions are read and stepped on, as a new player does.
    if (Visible(bm_->tutoButton) && Tap("Tuto")) return;
    if (bm_->numberCurrent != 0) {
        // A selection left over (the tutorial's, or one the timer cut short): take it back first.
        PlanDeselect();
        return;
    }
    if (bm_->timeMode && !dawdled_ && rng_.Value() < options_.dawdleChance) {
        dawdled_ = true;
        driver_.Rest(kDawdleFrames);
        driver_.Progress();
        return;
    }
    dawdled_ = false;
    PlanSelection();
}

void NumoriaPlayer::StartGameFromHome() {
    // A kept game is given up for the mode asked for.
    if (Visible(sc_->NewGameAsk)) {
        Tap("ConfirmNewGame");
        return;
    }
    static constexpr const char* kControls[] = {"PlayClassic", "PlayClassic", "PlayEndless", "PlayTime", "PlayLevels"};
    Tap(kControls[static_cast<int>(NextMode())]);
}

void NumoriaPlayer::DecideEnd() {
    if (sc_->EndUI->alpha < 1 || sc_->goin) return;
    if (!recorded_ && current_.end.empty()) {
        if (!bm_->gameOver) current_.end = "level-completed";
        else current_.end = bm_->timeMode && bm_->timeImg && bm_->timeImg->fillAmount <= 0 ? "time-out" : "top";
    }
    if (Visible(bm_->reviveButton)) {
        if (!reviveDecided_) {
            reviveDecided_ = true;
            if (rng_.Value() < options_.reviveChance && Tap("ReviveRequest")) {
                current_.revived = true;
                current_.end.clear();
                return;
            }
        }
        // Declined: the offer runs out and the restart control comes up.
        driver_.Progress();
        return;
    }
    if (!Visible(bm_->restButton)) return;
    if (!recorded_) FinishGame();
    const AutoMode next = NextMode();
    // The end panel's control starts the next level from a level, and a classic game from any
    // other game; every other game starts from the home menu.
    const bool endButtonFits = bm_->levelMode ? next == AutoMode::Level : next == AutoMode::Classic;
    if (endButtonFits) Tap("EndButton");
    else Leave();
}

void NumoriaPlayer::Leave() {
    // The back key leads out to the block puzzle, whose card for this game leads back to its
    // home menu.
    driver_.Plan();
    driver_.Add(0, Type::Back, {0, 0});
    gesture_ = Gesture::Back;
    if (driver_.Start()) checking_ = gesture_;
}

bool NumoriaPlayer::Tap(std::string_view controlName) {
    eng::Scene* scene = engine_.activeScene();
    eng::SceneObject* obj = scene ? scene->Find(controlName) : nullptr;
    return obj && Visible(obj) && TapObject(*obj);
}

bool NumoriaPlayer::TapObject(eng::SceneObject& obj) {
    // A control that is greyed out would take the touch and do nothing.
    if (const auto* b = obj.GetComponent<eng::Button>(); b && !b->interactable) return false;
    if (!driver_.Tap(obj)) return false;
    gesture_ = Gesture::Tap;
    return true;
}

bool NumoriaPlayer::CubePoint(eng::SceneObject& cube, eng::Vec2& out) {
    return driver_.PointOn(&cube, "cube " + cube.name, out);
}

bool NumoriaPlayer::PlanDeselect() {
    // A fresh touch on a selected cube takes it out of the sum.
    driver_.Plan();
    for (int c = 0; c < bm_->width; ++c) {
        for (int r = 0; r < BoardManagerB::kRows; ++r) {
            CubeManB* cube = bm_->CubeAt(c, r);
            if (!cube || !bm_->On(c, r) || !cube->drawed) continue;
            eng::Vec2 p;
            if (!CubePoint(cube->gameObject(), p)) return false;
            driver_.Add(driver_.planned() == 0 ? 0 : kMinStepFrames, Type::PointerDown, p);
            driver_.Add(1, Type::PointerUp, p);
        }
    }
    if (driver_.planned() == 0) return false;
    gesture_ = Gesture::Tap;
    driver_.Start();
    return true;
}

bool NumoriaPlayer::PlanSelection() {
    // The cubes on the board, the highest first (cutting high keeps the stack low), in a
    // shuffled order within a row.
    cells_.clear();
    cubes_.clear();
    for (int r = BoardManagerB::kRows - 1; r >= 0; --r) {
        const std::size_t rowStart = cells_.size();
        for (int c = 0; c < bm_->width; ++c) {
            CubeManB* cube = bm_->CubeAt(c, r);
            if (!cube || !bm_->On(c, r)) continue;
            cells_.push_back(Cell{c, r, cube->number});
            cubes_.push_back(&cube->gameObject());
        }
        for (std::size_t i = cells_.size(); i > rowStart + 1; --i) {
            const std::size_t j = rowStart + static_cast<std::size_t>(rng_.Range(0, static_cast<int>(i - rowStart)));
            std::swap(cells_[i - 1], cells_[j]);
            std::swap(cubes_[i - 1], cubes_[j]);
        }
    }
    const int target = bm_->numberGoal;
    std::vector<int> pick;
    bool slide = rng_.Value() >= options_.tapChance;
    if (slide) pick = FindSumPath(cells_, target);
    if (pick.empty()) {
        slide = false;
        pick = FindSumSet(cells_, target);
    }
    // No sum on the board: the rise (the timer's, in the time game) brings new cubes.
    if (pick.empty()) return false;

    driver_.Plan();
    for (std::size_t k = 0; k < pick.size(); ++k) {
        eng::Vec2 p;
        if (!CubePoint(*cubes_[static_cast<std::size_t>(pick[k])], p)) {
            driver_.Plan();
            return false;
        }
        const int delay = k == 0 ? 0 : rng_.Range(kMinStepFrames, kMaxStepFrames + 1);
        if (slide) {
            driver_.Add(delay, k == 0 ? Type::PointerDown : Type::PointerMove, p);
        } else {
            driver_.Add(delay, Type::PointerDown, p);
            driver_.Add(1, Type::PointerUp, p);
        }
    }
    if (slide) driver_.Add(rng_.Range(kMinStepFrames, kMaxStepFrames + 1), Type::PointerUp, driver_.lastPoint());
    gesture_ = Gesture::Select;
    plannedGoal_ = target;
    plannedCubes_ = static_cast<int>(pick.size());
    clean_ = true;
    driver_.Start();
    return true;
}

void NumoriaPlayer::CheckSelectionStep() {
    // The timer ran out meanwhile (a new target, touch taken away, the board moving): what is
    // left of the gesture says nothing about the selection; the finger lifts.
    const bool cut = !bm_->canDraw && bm_->numberCurrent == plannedGoal_;
    if (clean_ && !cut && (bm_->numberGoal != plannedGoal_ || !bm_->canDraw || bm_->AnyCubeMoving())) {
        clean_ = false;
        driver_.CutShort();
    }
}

void NumoriaPlayer::AfterGesture() {
    const Gesture done = checking_;
    checking_ = Gesture::None;
    driver_.Rest(kSettleFrames);
    if (done != Gesture::Select || !clean_ || !bm_) return;
    // A sum equal to the target is cut at once: touch stays off until the next target.
    if (bm_->canDraw && !bm_->gameOver) {
        Fault("a selection of " + std::to_string(plannedCubes_) + " cubes adding up to " +
              std::to_string(plannedGoal_) + " was not cut (" + BoardPicture() + ")");
        return;
    }
    ++current_.cuts;
    driver_.Rest(kSettleFrames + options_.thinkFrames);
}

}  // namespace numoria
