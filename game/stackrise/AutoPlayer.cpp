/*
 * Plays the block-shape puzzle by itself, one gesture at a time. Each frame BeforeFrame binds to
 * the scene's board, lets Observe keep the record of the current game, and then either advances
 * the gesture the driver is playing or, once that is done and rested from, has Decide choose the
 * next. A gesture's result is read one frame after it ends, when the game has had time to react,
 * which is why gesture_ and checking_ are separate. A set recorded_ means that no game is being
 * recorded. Trouble goes out through Fault, and a stuck game is dropped by reloading the scene.
 */
#include "game/stackrise/AutoPlayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Widgets.h"
#include "game/common/SceneOps.h"
#include "game/stackrise/BlockParent.h"
#include "game/stackrise/BoardManager.h"
#include "game/stackrise/CubeMan.h"
#include "game/stackrise/ShapeChecker.h"

namespace stackrise {
namespace {

using gesture::kMaxStepFrames;
using gesture::kMinStepFrames;
using gesture::kSettleFrames;
using gesture::Type;
using sceneops::Visible;


// Pairs a panel's object name with the name of the control that closes it. Decide tries the table
// from the top, and Bind stores each panel in prompts_ under the same index, so the two stay in
// step.
struct Prompt {
    const char* panel;
    const char* close;
};
constexpr Prompt kPrompts[] = {
    {"reviewUI", "ReviewNotNow"},          {"RateUI", "RateClose"},
    {"achievementsUI", "CloseAchievements"}, {"leaderboardsUI", "CloseLeaderboards"},
    {"PrefsDeletePanel", "PrefsDeleteCancel"}, {"CreditsPanel", "CreditsClose"},
    {"OptionsPanel", "OptionsClose"},      {"NewGameAsk", "NewGameKeep"},
};
// Bind writes prompts_ by table index, so a ninth entry would run past the end of the array.
static_assert(std::size(kPrompts) <= 8, "AutoPlayer::prompts_ holds eight");

}  // namespace

// Takes exactly the lower-case names AutoModeName gives back; any other text yields nullopt, which
// leaves the handling of a bad name to the caller.
std::optional<AutoMode> ParseAutoMode(std::string_view name) {
    if (name == "rising") return AutoMode::Rising;
    if (name == "static") return AutoMode::Static;
    if (name == "mixed") return AutoMode::Mixed;
    return std::nullopt;
}

const char* AutoModeName(AutoMode mode) {
    switch (mode) {
        case AutoMode::Rising: return "rising";
        case AutoMode::Static: return "static";
        case AutoMode::Mixed: return "mixed";
    }
    // Reached only by a value outside the three enumerators; the default mode's name stands in for
    // it.
    return "rising";
}

std::string FormatGameLine(const GameRecord& g) {
    // snprintf cuts a longer line at 255 characters instead of overrunning the buffer.
    char line[256];
    std::snprintf(line, sizeof line, "game=%d mode=%s stage=%d score=%d cuts=%d rows=%d frames=%ld end=%s revived=%d powerups=%d",
                  g.number, g.mode.c_str(), g.stage, g.score, g.cuts, g.rows, g.frames,
                  g.stageCompleted ? "stage-completed" : "lost", g.revived ? 1 : 0, g.powerUps);
    return line;
}

AutoPlayer::AutoPlayer(eng::Engine& engine, AutoPlayerOptions options)
    : eng::Player(engine),
      engine_(engine),
      options_(options),
      driver_(engine, *this, options.stallFrames, /*warnUnheard=*/true),
      rng_(options.seed ^ 0xa070b1a7e5ULL) {
    walk_.reserve(8);
    // Room for 162 candidates with five cells each, 810 in all. More would still work, at the
    // price of an allocation while choosing.
    cells_.reserve(3 * 54 * 5);
    candidates_.reserve(3 * 54);
    recorded_ = true;  // no game yet
}

// Only marks the pointers as stale; the new lookup waits for Bind in the next BeforeFrame.
void AutoPlayer::OnSceneLoaded(eng::Scene&) {
    // The old scene's objects are gone, and so is any touch in progress on them.
    rebind_ = true;
    gesture_ = Gesture::None;
    driver_.Cancel();
}

// Looks the scene up once after each load and answers from the kept pointers afterwards. Returns
// false in a scene without a board, where BeforeFrame then does nothing more.
bool AutoPlayer::Bind() {
    if (rebind_) {
        rebind_ = false;
        bm_ = nullptr;
        sc_ = nullptr;
        eng::Scene* scene = engine_.activeScene();
        eng::SceneObject* o = scene ? scene->FindAny("BoardManager") : nullptr;
        bm_ = o ? o->GetComponent<BoardManager>() : nullptr;
        sc_ = bm_ ? bm_->sc : nullptr;
        // bm_ and sc_ are either both set or both null, so the code after a successful Bind uses
        // them without testing.
        if (!sc_) bm_ = nullptr;
        for (std::size_t i = 0; i < std::size(kPrompts); ++i)
            prompts_[i] = scene && bm_ ? scene->FindAny(kPrompts[i].panel) : nullptr;
        // Takes the new board's count as the baseline, so that Observe doesn't book it as rows
        // cleared.
        if (bm_) lastUpCount_ = bm_->upCount;
    }
    return bm_ != nullptr;
}

bool AutoPlayer::InRisingGame() const { return bm_->tetMode; }

// Mixed goes by the number of finished games: 0 gives rising, 1 static, 2 rising again. The answer
// therefore changes inside FinishGame, and it matters whether a caller asks before or after it.
AutoMode AutoPlayer::ModeOfNextGame() const {
    if (options_.mode != AutoMode::Mixed) return options_.mode;
    return gamesPlayed_ % 2 == 0 ? AutoMode::Rising : AutoMode::Static;
}

std::string AutoPlayer::BoardPicture() const {
    // Top row first: '.' empty, 'o' plain, 'b' black, 'd' double, 'p' power, '*' in the trace.
    std::string out = "frame " + std::to_string(engine_.time().frameCount) + ", board";
    for (int r = BoardManager::kRows - 1; r >= 0; --r) {
        out += r == BoardManager::kRows - 1 ? " " : "/";
        for (int c = 0; c < BoardManager::kColumns; ++c) {
            const eng::SceneObject* o = bm_->allBlocks[c][r];
            const CubeMan* cube = o ? o->GetComponent<CubeMan>() : nullptr;
            char ch = '.';
            if (o && o->activeSelf() && cube) {
                // The first match wins: a traced cube shows as '*' whatever its kind, and a black
                // one as 'b' even if it carries a power.
                ch = cube->drawed ? '*' : cube->BlackBlock ? 'b' : cube->DoubleBlock ? 'd' : (cube->rowPow || cube->columnPow) ? 'p' : 'o';
            }
            out += ch;
        }
    }
    out += ", offer";
    // Shapes are named by their index in PrefMinos, found by comparing pointers.
    for (const BlockParent* t : sc_->CurrMinos) {
        for (std::size_t i = 0; i < sc_->PrefMinos.size(); ++i)
            if (sc_->PrefMinos[i] == t) {
                out += ' ';
                out += std::to_string(i);
                if (!t->OnDisplay()) out += "(hidden)";
            }
    }
    return out;
}

// Relies on the copies PlanTrace made of the shape and its cells, since cells_ is scratch that the
// next plan overwrites.
std::string AutoPlayer::TraceDescription() const {
    // The template, and each traced cell with where its cube really stands.
    std::string out = "template";
    for (std::size_t i = 0; i < sc_->PrefMinos.size(); ++i)
        if (sc_->PrefMinos[i] == traceShape_) {
            out += ' ';
            out += std::to_string(i);
        }
    out += ", cells";
    char part[96];
    // traceCells_ holds eight cells, so the loop is bounded by its size as well as by traceSize_.
    for (int k = 0; k < traceSize_ && k < static_cast<int>(traceCells_.size()); ++k) {
        const ShapeRules::Fit& f = traceCells_[static_cast<std::size_t>(k)];
        const eng::SceneObject* o = bm_->allBlocks[static_cast<std::size_t>(f.column)][static_cast<std::size_t>(f.row)];
        const eng::Vec3 p = o ? o->transform.position() : eng::Vec3(-1.0f);
        std::snprintf(part, sizeof part, " (%d, %d) at x=%g z=%g", f.column, f.row, static_cast<double>(p.x),
                      static_cast<double>(p.z));
        out += part;
    }
    return out;
}

void AutoPlayer::Fault(const std::string& what) { driver_.Fault(what); }

// Opens a fresh record and clears the flags that hold for one game. The row baseline is taken
// again too, so rows counted before this point don't enter the new record.
void AutoPlayer::StartRecord() {
    current_ = GameRecord{};
    recorded_ = false;
    endDecided_ = false;
    nothingFitsReported_ = false;
    lastUpCount_ = bm_->upCount;
}

// Must run before the tap that leaves the end screen, because the score is read from the live
// board. stageCompleted has to be in the record already; Decide sets it. The number is raised
// first, so the first game is 1.
void AutoPlayer::FinishGame() {
    current_.number = ++gamesPlayed_;
    current_.score = bm_->Score;
    recorded_ = true;
    if (onGame) onGame(current_);
    if (onGameEnd) onGameEnd(FormatGameLine(current_));
}

// The frame is counted before Bind, so frames in scenes without a board count as well. Observe
// comes before the frame counter, so the frame that opens a record is already its first.
void AutoPlayer::BeforeFrame() {
    driver_.CountFrame();
    if (!Bind()) return;
    Observe();
    if (!recorded_) ++current_.frames;

    // The flags are written into the message first, because the reload wipes the state that would
    // explain the stall.
    if (driver_.Stalled()) {
        char state[160];
        std::snprintf(state, sizeof state,
                      "canDraw=%d gameOver=%d lvlCompleted=%d goin=%d gameplayStart=%d rowPwrActivated=%d",
                      bm_->canDraw, bm_->gameOver, bm_->lvlCompleted, sc_->goin, sc_->gameplayStart,
                      bm_->rowPwrActivated);
        Fault("the game took no touch for " + std::to_string(options_.stallFrames) + " frames (" + state +
              "); reloading the scene");
        recorded_ = true;  // the stuck game is not reported as played
        gesture_ = Gesture::None;
        driver_.Cancel();
        engine_.LoadScene(engine_.activeSceneName());
        return;
    }

    // No new decision is made while a gesture plays. CheckTraceStep has to look before Advance,
    // since the release that Advance may send ends the trace it wants to measure.
    if (driver_.Busy()) {
        if (driver_.Due() && gesture_ == Gesture::Trace) CheckTraceStep();
        if (driver_.Advance()) checking_ = gesture_;
        return;
    }
    // Comes before the test for rest because AfterGesture is what starts the rest.
    if (checking_ != Gesture::None) AfterGesture();
    if (driver_.Resting()) return;
    Decide();
}

void AutoPlayer::Observe() {
    // The collapse chain counts each emptied row (and blast) up from zero; the combo step
    // resets the count, never in the same frame as an increase.
    if (bm_->upCount > lastUpCount_ && !recorded_) current_.rows += bm_->upCount - lastUpCount_;
    lastUpCount_ = bm_->upCount;

    // A record opens on the first frame that is really in play, not when a scene loads or a menu
    // shows.
    const bool inPlay = sc_->gameplayStart && !bm_->gameOver && !bm_->lvlCompleted && !Visible(sc_->EndUI);
    if (!inPlay) return;
    if (recorded_) StartRecord();
    // Refreshed on every frame in play, so the record keeps the last values from before the end.
    current_.mode = bm_->tetMode ? "rising" : "static";
    current_.stage = bm_->stage + 1;
}

// Makes at most one choice per call, working down from what covers the screen to the board itself:
// prompts, home menu, end panel, power-up, trace. Each layer that is showing returns, even if it
// only waits, so nothing beneath it gets touched.
void AutoPlayer::Decide() {
    // A prompt or panel over the game: close it the way a player who wants to play on would.
    for (std::size_t i = 0; i < std::size(kPrompts); ++i) {
        if (Visible(prompts_[i])) {
            Tap(kPrompts[i].close);
            return;
        }
    }
    if (sc_->goin) return;

    if (Visible(sc_->homeUI) && !sc_->gameplayStart) {
        // Waits for the menu to be fully faded in. A refused tap does no harm, as the same branch
        // is reached again on a later frame.
        if (sc_->homeUI->alpha >= 1) Tap(ModeOfNextGame() == AutoMode::Static ? "StatcMode" : "EndlessMode");
        return;
    }

    if (Visible(sc_->EndUI)) {
        if (sc_->EndUI->alpha < 1) return;
        // Stored before FinishGame reports it, and left alone once the record is closed.
        if (!recorded_) current_.stageCompleted = bm_->lvlCompleted;
        if (Visible(bm_->reviveButton)) {
            // The chance is drawn once per end; without the flag a declined revive would be drawn
            // again each time Decide came back here. If the revive tap is refused, the code falls
            // through to declining the offer.
            if (!endDecided_) {
                endDecided_ = true;
                if (!bm_->revieved && rng_.Value() < options_.reviveChance && Tap("ReviveRequest")) {
                    current_.revived = true;
                    return;
                }
            }
            Tap("ContinueEnd");
            return;
        }
        if (Visible(bm_->restButton)) {
            // The guard counts the game once even if the tap below has to be repeated. FinishGame
            // comes before ModeOfNextGame so that Mixed already answers for the following game.
            if (!recorded_) FinishGame();
            // In Mixed, after a first rising game gamesPlayed_ is 1, so static is next while the
            // board is still rising: homeTxt is tapped. The rising game this starts is then left
            // through the mode test further down.
            const bool nextRising = ModeOfNextGame() != AutoMode::Static;
            // From a rising game's end screen the home control starts a new rising game; the
            // menu control in play leads home from there.
            Tap(nextRising == InRisingGame() ? "LEndUI" : "homeTxt");
        }
        return;
    }

    if (!sc_->gameplayStart || bm_->gameOver || bm_->lvlCompleted) return;
    // An activated power-up is answered by a tap on a cube, not by a trace, so it is handled
    // before canDraw is asked.
    if (bm_->rowPwrActivated && Visible(bm_->arrows)) {
        PlanPowerTap();
        return;
    }
    if (!bm_->canDraw) return;
    endDecided_ = false;  // a revive brought the game back

    if ((ModeOfNextGame() != AutoMode::Static) != InRisingGame()) {
        // The wrong mode for the next game: leave it unplayed and go home.
        if (Tap("Starter")) recorded_ = true;
        return;
    }
    eng::Button* pwr = bm_->pwrButton;
    if (pwr && pwr->interactable && Visible(pwr) && rng_.Value() < options_.powerUpChance) {
        if (Tap("pwrButton")) {
            ++current_.powerUps;
            return;
        }
    }
    PlanTrace();
}

bool AutoPlayer::Tap(std::string_view controlName) {
    eng::Scene* scene = engine_.activeScene();
    eng::SceneObject* obj = scene ? scene->Find(controlName) : nullptr;
    return obj && TapObject(*obj);
}

// gesture_ changes only when the driver accepts the tap, so a refusal leaves the player free to
// decide again.
bool AutoPlayer::TapObject(eng::SceneObject& obj) {
    if (!driver_.Tap(obj)) return false;
    gesture_ = Gesture::Tap;
    return true;
}

bool AutoPlayer::CubePoint(int column, int row, eng::Vec2& out) {
    eng::SceneObject* cube = bm_->allBlocks[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    return cube && driver_.PointOn(cube, "cube " + BoardManager::SlotName(column, row), out);
}

// Rates a move whose cells are already in cells_: one point per cell, two more for a power cube,
// ten for each line it empties, and in the rising mode 0.3 per row of height. Four plain cubes
// that clear row 2 in the rising mode give 4 + 4 * 0.6 + 10 = 16.4.
void AutoPlayer::Score(Candidate& c) const {
    const bool rising = bm_->tetMode;
    int rowsLeft[BoardManager::kRows] = {};
    int columnsLeft[BoardManager::kColumns] = {};
    for (int col = 0; col < BoardManager::kColumns; ++col)
        for (int r = 0; r < BoardManager::kRows; ++r)
            if (const eng::SceneObject* o = bm_->allBlocks[col][r]; o && o->activeSelf()) {
                ++rowsLeft[r];
                ++columnsLeft[col];
            }
    float value = static_cast<float>(c.count);
    for (int k = 0; k < c.count; ++k) {
        const ShapeRules::Fit& cell = cells_[static_cast<std::size_t>(c.first + k)];
        const CubeMan* cube = bm_->CubeAt(cell.column, cell.row);
        if (!cube) continue;
        if (cube->rowPow || cube->columnPow) value += 2.0f;
        // The cube stays on the board, so its row and column can't be emptied by this move and it
        // earns no height bonus.
        if (cube->DoubleBlock) continue;  // it only turns plain
        --rowsLeft[cell.row];
        --columnsLeft[cell.column];
        // The rising mode is lost at the top: cutting high keeps the stack low.
        if (rising) value += 0.3f * static_cast<float>(cell.row);
    }
    for (int k = 0; k < c.count; ++k) {
        const ShapeRules::Fit& cell = cells_[static_cast<std::size_t>(c.first + k)];
        if (rowsLeft[cell.row] == 0) {
            value += 10.0f;
            rowsLeft[cell.row] = -1;  // counted once
        }
        // Emptied columns earn points only in the static mode, where they are cleared like rows.
        if (!rising && columnsLeft[cell.column] == 0) {
            value += 10.0f;
            columnsLeft[cell.column] = -1;
        }
    }
    c.value = value;
}

// Compares exactly on purpose: small whole numbers are exact in a float, so even a slight offset
// shows up. Empty and inactive slots are passed over, and only the first misplaced cube is
// reported.
bool AutoPlayer::BoardAtRest() {
    // Tracing is allowed, so every cube has landed: each stands on its own slot.
    for (int c = 0; c < BoardManager::kColumns; ++c) {
        for (int r = 0; r < BoardManager::kRows; ++r) {
            const eng::SceneObject* o = bm_->allBlocks[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (!o || !o->activeSelf()) continue;
            const eng::Vec3 p = o->transform.localPosition;
            if (p.x == static_cast<float>(c) && p.z == static_cast<float>(r)) continue;
            char where[96];
            std::snprintf(where, sizeof where, "the cube of slot (%d, %d) stands at x=%g z=%g", c, r,
                          static_cast<double>(p.x), static_cast<double>(p.z));
            Fault(std::string(where) + " while tracing is allowed (" + BoardPicture() + ")");
            return false;
        }
    }
    return true;
}

// Lists every place where a shape on display fits, rates each, picks one and queues the finger's
// way over it. Returns false with no gesture queued if the board isn't at rest, nothing fits or a
// cube can't be pointed at.
bool AutoPlayer::PlanTrace() {
    if (!BoardAtRest()) {
        // Nothing this player traces can be trusted on such a board; start the game afresh.
        engine_.LoadScene(engine_.activeSceneName());
        recorded_ = true;
        return false;
    }
    grid_ = bm_->TraceableGrid(BoardManager::kRows);
    candidates_.clear();
    cells_.clear();
    for (std::size_t i = 0; i < sc_->CurrMinos.size(); ++i) {
        const BlockParent* shape = sc_->CurrMinos[i];
        if (!shape || !shape->OnDisplay()) continue;
        for (int c = 0; c < grid_.width; ++c) {
            for (int r = 0; r < grid_.height; ++r) {
                if (!ShapeRules::FitsAt(grid_, c, r, shape->diffs, &walk_)) continue;
                Candidate cand;
                cand.shape = static_cast<int>(i);
                // An index rather than a pointer, because cells_ may move in memory as further
                // candidates are added.
                cand.first = static_cast<int>(cells_.size());
                cand.count = static_cast<int>(walk_.size());
                cells_.insert(cells_.end(), walk_.begin(), walk_.end());
                Score(cand);
                // A small random share varies the choice between near-equal moves without
                // outweighing a cleared line.
                cand.value += rng_.Value() * 0.5f;
                candidates_.push_back(cand);
            }
        }
    }
    if (candidates_.empty()) {
        // Reported once per game; otherwise the same board would raise the fault again at each
        // decision.
        if (!nothingFitsReported_) {
            nothingFitsReported_ = true;
            Fault("tracing is allowed but no shape on display fits the board (" + BoardPicture() + ")");
        }
        return false;
    }
    std::size_t pick = 0;
    // A limit of 0 turns tiring off.
    const bool tired = options_.tireAfterCuts > 0 && current_.cuts >= options_.tireAfterCuts;
    if (tired || rng_.Value() < options_.looseChance) {
        pick = static_cast<std::size_t>(rng_.Range(0, static_cast<int>(candidates_.size())));
    } else {
        for (std::size_t k = 1; k < candidates_.size(); ++k)
            if (candidates_[k].value > candidates_[pick].value) pick = k;
    }
    const Candidate& chosen = candidates_[pick];
    const ShapeRules::Fit* cells = &cells_[static_cast<std::size_t>(chosen.first)];
    const int n = chosen.count;

    // The finger's way over the cells: depth first from the first cell, sliding back over
    // cells already traced (which ignore it) where the shape branches.
    int path[16];
    int pathLen = 0;
    bool seen[8] = {};
    int stack[8];
    int depth = 0;
    int remaining = n;
    // Normally one pass does it all. If some cells don't touch the rest by a side, the next pass
    // goes on from the first one not yet reached.
    for (int start = 0; start < n && remaining > 0; ++start) {
        if (seen[start]) continue;
        seen[start] = true;
        --remaining;
        path[pathLen++] = start;
        stack[depth++] = start;
        // For cells 0, 1, 2 in a line and 3 beside 1, the way is 0, 1, 2, 1, 3: cell 2 is a dead
        // end, so the finger slides back over 1 to reach 3.
        while (depth > 0 && remaining > 0) {
            const int u = stack[depth - 1];
            int next = -1;
            for (int v = 0; v < n; ++v) {
                if (seen[v]) continue;
                // A distance of 1 means a shared side; diagonal neighbours have 2 and are not
                // stepped between.
                const int d = std::abs(cells[u].column - cells[v].column) + std::abs(cells[u].row - cells[v].row);
                if (d == 1) {
                    next = v;
                    break;
                }
            }
            if (next >= 0) {
                seen[next] = true;
                --remaining;
                path[pathLen++] = next;
                stack[depth++] = next;
            } else {
                --depth;
                // Steps back only while cells remain, so the trace ends on the last new cell.
                if (depth > 0 && remaining > 0) path[pathLen++] = stack[depth - 1];
            }
        }
        depth = 0;
    }

    driver_.Plan();
    for (int k = 0; k < pathLen; ++k) {
        eng::Vec2 p;
        const ShapeRules::Fit& cell = cells[path[k]];
        if (!CubePoint(cell.column, cell.row, p)) {
            // Starts an empty plan again, dropping the points already added, so half a trace is
            // never played.
            driver_.Plan();
            return false;
        }
        // The press goes out at once. Range leaves out its upper bound, hence the + 1.
        const int delay = k == 0 ? 0 : rng_.Range(kMinStepFrames, kMaxStepFrames + 1);
        driver_.Add(delay, k == 0 ? Type::PointerDown : Type::PointerMove, p);
    }
    driver_.Add(rng_.Range(kMinStepFrames, kMaxStepFrames + 1), Type::PointerUp, driver_.lastPoint());
    gesture_ = Gesture::Trace;
    traceShape_ = sc_->CurrMinos[static_cast<std::size_t>(chosen.shape)];
    // Copied because cells_ is cleared by the next plan, while the check and the fault text still
    // need them afterwards.
    for (int k = 0; k < n && k < static_cast<int>(traceCells_.size()); ++k) traceCells_[static_cast<std::size_t>(k)] = cells[k];
    traceSize_ = n;
    // Cubes already in the list are subtracted later, so only those this trace adds are counted.
    traceBase_ = static_cast<int>(bm_->CubesToCut.size());
    gestureClean_ = true;
    driver_.Start();
    return true;
}

// Taps the first cube in the chosen row. Returns false without a gesture on an empty board.
bool AutoPlayer::PlanPowerTap() {
    // The blast takes a whole row: the highest row that holds the most cubes.
    int bestRow = -1, bestCount = 0;
    for (int r = BoardManager::kRows - 1; r >= 0; --r) {
        int count = 0;
        for (int c = 0; c < BoardManager::kColumns; ++c)
            if (const eng::SceneObject* o = bm_->allBlocks[c][r]; o && o->activeSelf()) ++count;
        // Rows are scanned from the top and only a strictly larger count replaces the best, so of
        // two rows with six cubes the higher one is kept.
        if (count > bestCount) {
            bestCount = count;
            bestRow = r;
        }
    }
    if (bestRow < 0) return false;
    for (int c = 0; c < BoardManager::kColumns; ++c) {
        const eng::SceneObject* o = bm_->allBlocks[c][bestRow];
        if (!o || !o->activeSelf()) continue;
        eng::Vec2 p;
        if (!CubePoint(c, bestRow, p)) return false;
        driver_.Plan();
        driver_.Add(0, Type::PointerDown, p);
        // The release follows one frame after the press, at the same point.
        driver_.Add(1, Type::PointerUp, p);
        gesture_ = Gesture::PowerTap;
        driver_.Start();
        return true;
    }
    return false;
}

void AutoPlayer::CheckTraceStep() {
    // Something took tracing away meanwhile, or the shape left the display (the tutorial
    // hides shapes on its own clock): the result says nothing about recognition.
    if (!bm_->canDraw || !traceShape_->OnDisplay()) gestureClean_ = false;
    // Measured just before the release, when all the moves have been played and the cut hasn't
    // begun. Clearing gestureClean_ after the fault keeps AfterGesture from judging the same trace
    // again.
    if (driver_.nextType() == Type::PointerUp && gestureClean_) {
        const int took = static_cast<int>(bm_->CubesToCut.size()) - traceBase_;
        if (took != traceSize_) {
            Fault("a trace over " + std::to_string(traceSize_) + " cubes took " + std::to_string(took) + " (" + BoardPicture() + ")");
            gestureClean_ = false;
        }
    }
}

// Runs once per finished gesture, as checking_ is cleared first. Every gesture is followed by the
// settling frames, but only a trace adds thinking time.
void AutoPlayer::AfterGesture() {
    const Gesture done = checking_;
    checking_ = Gesture::None;
    driver_.Rest(kSettleFrames + (done == Gesture::Trace ? options_.thinkFrames : 0));
    if (done != Gesture::Trace || !gestureClean_) return;
    // A cut keeps tracing off until its chain ends; an undone trace hands it back at once.
    if (bm_->canDraw && !bm_->gameOver) {
        // The same board would be offered the same move again and again: a person would be
        // stuck here for good. One fault, and the game is left for a fresh scene.
        Fault("a shape traced where the fit search placed it was not cut (" + TraceDescription() + "; " +
              BoardPicture() + "); reloading the scene");
        recorded_ = true;  // the stuck game is not reported as played
        engine_.LoadScene(engine_.activeSceneName());
        return;
    }
    // Reached only by an undisturbed trace after which tracing is off or the game is over, which
    // is what counts as a cut.
    ++current_.cuts;
}

}  // namespace stackrise
