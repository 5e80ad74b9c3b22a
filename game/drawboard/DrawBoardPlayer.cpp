/*
 * Plays the drawing board unattended by turning decisions into queued touches and checking
 * afterwards that the board reacted as expected. Before a frame it binds to the loaded scene, lets
 * the driver send what is queued, checks the gesture that has just ended and then decides on the
 * next. The planning methods queue the events and set gesture_; for strokes and drops they also
 * note the state beforehand, which Check compares with the board. A scene load clears the gesture,
 * which is how a working Restart ends.
 */
#include "game/drawboard/DrawBoardPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScreenPoint.h"
#include "game/drawboard/DrawBoardScene.h"
#include "game/drawboard/DrawCubeManager.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"

namespace drawboard {

namespace {
using gesture::Type;

// Each event of a gesture goes out a frame after the one before, the first a frame after the
// decision; a tap's press and release share a frame.
constexpr int kNextFrame = 1;
constexpr int kSameFrame = 0;

// Rounds to the nearest cell, because a plain cast would turn a position of 2.9999 into column 2
// instead of 3.
int CellOf(float v) { return static_cast<int>(std::lround(v)); }
}  // namespace

std::string FormatGameLine(const GameRecord& g) {
    // snprintf cuts a line that would pass 159 characters, so a longer format needs a larger
    // buffer.
    char line[160];
    std::snprintf(line, sizeof line, "game=%d mode=%s shapes=%d cubes=%d score=%d frames=%ld objects=%d", g.number,
                  g.mode.c_str(), g.shapes, g.cubes, g.score, g.frames, g.objects);
    return line;
}

DrawBoardPlayer::DrawBoardPlayer(eng::Engine& engine, PlayerOptions options)
    : eng::Player(engine),
      engine_(engine),
      options_(options),
      driver_(engine, *this, options.stallFrames, /*warnUnheard=*/false),
      rng_(options.seed ^ 0xD5A3B0A2Dull) {}

void DrawBoardPlayer::OnSceneLoaded(eng::Scene&) {
    // The old board is gone, and with it any touch in progress on it.
    rebind_ = true;
    // With gesture_ cleared, Check is not run on a gesture that the load interrupted, whose
    // "before" values belong to the old board.
    gesture_ = Gesture::None;
    driver_.Cancel();
}

// Looks the scene up once after a load, then only reports whether the board is ready. The lookup
// may succeed some frames before the board has started, so the cached pointers can be set while
// this still returns false.
bool DrawBoardPlayer::Bind() {
    if (rebind_) {
        rebind_ = false;
        eng::Scene* scene = engine_.activeScene();
        eng::SceneObject* o = scene ? scene->FindAny("DrawCubeManager") : nullptr;
        dcm_ = o ? o->GetComponent<DrawCubeManager>() : nullptr;
        tiles_.assign(static_cast<std::size_t>(kColumns * kRows), nullptr);
        if (dcm_)
            for (eng::SceneObject* child : dcm_->gameObject().children()) {
                auto* tile = child->GetComponent<DrawTile>();
                if (!tile) continue;
                const eng::Vec3 at = child->transform.localPosition;
                // A tile's slot comes from its position, x as the column and z as the row, not
                // from its place among the children. Slots that no tile claims stay null, and
                // TileAt passes that null on.
                const int c = CellOf(at.x), r = CellOf(at.z);
                if (c >= 0 && c < kColumns && r >= 0 && r < kRows)
                    tiles_[static_cast<std::size_t>(r * kColumns + c)] = tile;
            }
        // A fresh record starts with the board. EndGame has already raised gamesPlayed_, so after
        // one finished game this one gets number 2.
        current_ = GameRecord{};
        current_.number = gamesPlayed_ + 1;
        current_.mode = dcm_ && dcm_->blockCut ? "draw" : "place";
        cutDone_ = false;
    }
    // The tiles look for their board in their first frame; until then a touch draws nothing.
    return dcm_ && dcm_->started() && dcm_->CubeDrawed;
}

DrawTile* DrawBoardPlayer::TileAt(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return nullptr;
    return tiles_[static_cast<std::size_t>(row * kColumns + column)];
}

// Counts the cubes under the board's CubeDrawed object, whether the stroke is still being drawn or
// the shape is held; without that object it is 0.
int DrawBoardPlayer::HeldCubes() const {
    return dcm_ && dcm_->CubeDrawed ? static_cast<int>(dcm_->CubeDrawed->children().size()) : 0;
}

bool DrawBoardPlayer::Point(const eng::SceneObject& obj, eng::Vec2& out) const {
    const std::optional<eng::Vec2> p = eng::ScreenPointOf(obj);
    if (!p) return false;
    out = *p;
    return true;
}

void DrawBoardPlayer::Fault(const std::string& what) { driver_.Fault(what); }

// One step of the loop. The order matters: a busy driver must finish before its gesture is
// checked, and the check must come before Decide, whose planning overwrites gesture_ and the
// values the check compares with.
void DrawBoardPlayer::BeforeFrame() {
    const bool bound = Bind();
    // Counted before the early returns, so the frames spent waiting for the board, playing touches
    // and resting are in the record too.
    ++current_.frames;
    if (!bound) {
        if (driver_.Stalled()) Fault("no drawing board to play in scene " + engine_.activeSceneName());
        return;
    }
    if (driver_.Busy()) {
        driver_.Advance();
        return;
    }
    if (gesture_ != Gesture::None) {
        Check();
        gesture_ = Gesture::None;
        driver_.Rest(options_.thinkFrames);
    }
    if (driver_.Resting()) return;
    Decide();
    // Stalling is a fault only when Decide planned nothing.
    if (gesture_ == Gesture::None && driver_.Stalled())
        Fault("the board offers nothing to do (" + current_.mode + ", " + std::to_string(current_.shapes) +
              " shapes)");
}

// Tries the choices in order of urgency: leave a finished round, get rid of a held shape, draw
// another, cut once, restart. A planner that returns false lets the next choice have its turn, so
// a board without a free tile goes on to the cut or the restart before shapesPerGame is reached.
void DrawBoardPlayer::Decide() {
    const bool drawOnly = dcm_->blockCut;
    if (dcm_->roundOver) {
        EndGame("PlayAgain");
        return;
    }
    if (!drawOnly && dcm_->draggin) {
        if (PlanDrop()) return;
        // The held shape fits nowhere: the round is over for this player.
        if (PlanTap("EndRound", Gesture::EndRound)) return;
    }
    if (current_.shapes < options_.shapesPerGame && PlanStroke()) return;
    // cutDone_ is tested first, so after a cut no second one is rolled for. When the roll fails,
    // the game goes straight on to its Restart.
    if (!cutDone_ && !dcm_->CubesToCut.empty() && rng_.Value() < options_.cutChance) {
        if (PlanTap("CutCubes", Gesture::Cut)) return;
    }
    cutDone_ = true;
    EndGame("Restart");
}

// The record is closed when the tap is planned, not when it lands, because the reload it causes
// makes Bind reset current_.
void DrawBoardPlayer::EndGame(std::string_view control) {
    if (PlanTap(control, Gesture::Restart)) {
        eng::Scene* scene = engine_.activeScene();
        current_.score = dcm_->Score;
        current_.objects = scene ? static_cast<int>(scene->objects().size()) : 0;
        ++gamesPlayed_;
        if (onGameEnd) onGameEnd(FormatGameLine(current_));
    }
}

// Draws by a random walk: a free starting tile, then steps to free neighbours that are not yet in
// the stroke. In these vectors x is the column and y the row.
bool DrawBoardPlayer::PlanStroke() {
    auto freeAt = [&](int c, int r) {
        DrawTile* t = TileAt(c, r);
        return t && !t->drawed;
    };
    std::vector<eng::Vec2> starts;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (freeAt(c, r)) starts.emplace_back(c, r);
    if (starts.empty()) return false;
    stroke_.assign(1, starts[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(starts.size())))]);
    // The upper bound of Range is excluded, hence the + 1: with longestStroke 5 the length is 1 to
    // 5.
    const int length = rng_.Range(1, options_.longestStroke + 1);
    const eng::Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (static_cast<int>(stroke_.size()) < length) {
        std::vector<eng::Vec2> next;
        for (const eng::Vec2& d : dirs) {
            const eng::Vec2 n = stroke_.back() + d;
            // A tile's drawed flag does not change while the stroke is being planned, so the walk
            // must look for its own earlier steps. A tile crossed twice would break Check's rule
            // of one new cube for each step.
            if (freeAt(CellOf(n.x), CellOf(n.y)) && std::find(stroke_.begin(), stroke_.end(), n) == stroke_.end())
                next.push_back(n);
        }
        // A dead end shortens the stroke: with a length of 4 drawn and no way on after 2 tiles, it
        // is played with 2.
        if (next.empty()) break;
        stroke_.push_back(next[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(next.size())))]);
    }
    driver_.Plan();
    for (std::size_t i = 0; i < stroke_.size(); ++i) {
        eng::Vec2 at;
        if (!Point(TileAt(CellOf(stroke_[i].x), CellOf(stroke_[i].y))->gameObject(), at)) return false;
        driver_.Add(kNextFrame, i == 0 ? Type::PointerDown : Type::PointerMove, at);
    }
    driver_.Add(kNextFrame, Type::PointerUp, driver_.lastPoint());
    // Noted before the driver starts, since Check needs the counts from before the first touch.
    heldBefore_ = HeldCubes();
    scoreBefore_ = dcm_->Score;
    gesture_ = Gesture::Stroke;
    driver_.Start();
    return true;
}

bool DrawBoardPlayer::PlanDrop() {
    // Every shift of the held shape that the board takes; the player picks one at random.
    const std::vector<DrawRules::Cell> cells = dcm_->HeldCells(), taken = dcm_->TakenCells();
    if (cells.empty()) return false;
    std::vector<DrawRules::Cell> shifts;
    // A cell that stays on the board moves by at most kColumns - 1 columns and kRows - 1 rows, so
    // these ranges cover every possible shift. For example, a shift of 2 columns and -1 row takes
    // cells (1, 1) and (1, 2) to (3, 0) and (3, 1).
    for (int dr = -kRows; dr <= kRows; ++dr)
        for (int dc = -kColumns; dc <= kColumns; ++dc) {
            std::vector<DrawRules::Cell> moved;
            for (DrawRules::Cell c : cells) moved.push_back({c.c + dc, c.r + dr});
            if (DrawRules::CheckDrop(moved, taken, kColumns, kRows) == DrawRules::Drop::Fits) shifts.push_back({dc, dr});
        }
    if (shifts.empty()) return false;
    const DrawRules::Cell shift = shifts[static_cast<std::size_t>(rng_.Range(0, static_cast<int>(shifts.size())))];
    // The press goes down on a cube of the shape, which adds none to it, and the finger carries
    // that cube to its new tile.
    const DrawRules::Cell from = cells.front();
    DrawTile* grip = TileAt(from.c, from.r);
    DrawTile* target = TileAt(from.c + shift.c, from.r + shift.r);
    if (!grip || !target) return false;
    eng::Vec2 down, move;
    if (!Point(grip->gameObject(), down) || !Point(target->gameObject(), move)) return false;
    driver_.Plan();
    driver_.Add(kNextFrame, Type::PointerDown, down);
    driver_.Add(kNextFrame, Type::PointerMove, move);
    driver_.Add(kNextFrame, Type::PointerUp, move);
    heldBefore_ = HeldCubes();
    scoreBefore_ = dcm_->Score;
    placedBefore_ = dcm_->CubesOnBoard.size();
    gesture_ = Gesture::Drop;
    driver_.Start();
    return true;
}

// Presses and releases at the control's screen point. A control that is not found, or has no
// screen point, counts as a fault and leaves gesture_ as it was.
bool DrawBoardPlayer::PlanTap(std::string_view control, Gesture gesture) {
    eng::Scene* scene = engine_.activeScene();
    eng::SceneObject* o = scene ? scene->Find(control) : nullptr;
    eng::Vec2 at;
    if (!o || !Point(*o, at)) {
        Fault("no control " + std::string(control) + " to tap");
        return false;
    }
    driver_.Plan();
    driver_.Add(kNextFrame, Type::PointerDown, at);
    driver_.Add(kSameFrame, Type::PointerUp, at);
    gesture_ = gesture;
    driver_.Start();
    return true;
}

// Runs once the driver has sent the whole gesture and compares the board with what that gesture
// should have done. Differences are reported as faults and play goes on.
void DrawBoardPlayer::Check() {
    if (!dcm_) return;
    const int held = HeldCubes();
    switch (gesture_) {
        case Gesture::Stroke: {
            const int drawn = held - heldBefore_;
            if (drawn != static_cast<int>(stroke_.size()))
                Fault("a stroke over " + std::to_string(stroke_.size()) + " free tiles drew " + std::to_string(drawn) +
                      " cubes");
            // A stroke here is a finished shape, so it is counted at once. On the placing board
            // the drop counts it, so a shape that fits nowhere stays out of the record.
            if (dcm_->blockCut) {
                if (dcm_->Score != 0) Fault("the drawing-only board scored " + std::to_string(dcm_->Score));
                ++current_.shapes;
                current_.cubes += drawn;
            } else if (!dcm_->draggin) {
                Fault("the stroke's release did not hold the shape");
            }
            return;
        }
        case Gesture::Drop: {
            const int n = heldBefore_;
            // The expected score comes from the rules' own Place, given the old score and the
            // number of cubes held before the drop, so a change to the scoring there carries over
            // to this check.
            const int expected = DrawRules::Place(scoreBefore_, n).Score;
            if (dcm_->Score != expected)
                Fault("a shape of " + std::to_string(n) + " cubes took the score from " + std::to_string(scoreBefore_) +
                      " to " + std::to_string(dcm_->Score) + ", not " + std::to_string(expected));
            if (dcm_->draggin || held != 0) Fault("the dropped shape is still held");
            if (dcm_->CubesOnBoard.size() != placedBefore_ + static_cast<std::size_t>(n))
                Fault("the board did not take the dropped shape's cubes");
            ++current_.shapes;
            current_.cubes += n;
            return;
        }
        case Gesture::Cut:
            cutDone_ = true;
            if (!dcm_->CubesToCut.empty() || dcm_->drawin) Fault("CutCubes left cubes to cut or a stroke going");
            return;
        case Gesture::EndRound:
            if (!dcm_->roundOver) Fault("EndRound did not end the round");
            return;
        case Gesture::Restart:
            // A Restart that works reloads the scene, which forgets the gesture before this.
            Fault("Restart did not reload the board");
            return;
        case Gesture::None: return;
    }
}

}  // namespace drawboard
