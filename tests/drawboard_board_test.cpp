// The drawing board as a player meets it, driven headless through the real touch path: a
// stroke over tiles draws a shape, the next touch drags it (staying under the finger where it
// was taken, tile by tile, also along a wall), the release drops it, it sinks in and scores. Also
// the controls, the drawing-only mode, and the board's sound answers where the plain reading
// would freeze a shape, crash on a short tile list or read a tap on a control as a drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/core/Scene.h"
#include "engine/input/ScreenPoint.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/PrefKeys.h"
#include "game/drawboard/DrawBoardKeys.h"
#include "game/drawboard/DrawCubeManager.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"
#include "platform/InputEvent.h"
#include "support/SceneHarness.h"

namespace {

using eng::Vec3;

struct Board {
    SceneHarness h;
    explicit Board(const char* scene = "DrawBoard", std::uint64_t seed = 1) : h(scene, seed) { h.Step(); }

    DrawCubeManager& dcm() { return *h.Comp<DrawCubeManager>("DrawCubeManager"); }
    int held() { return static_cast<int>(dcm().CubeDrawed->children().size()); }
    Vec3 holderAt() { return dcm().CubeDrawed->transform.position(); }
    // Draws a shape and drops it with the press on its first tile and the release on target.
    void DrawAndDrop(std::vector<std::string> tiles, const std::string& target) {
        const std::string grip = tiles.front();
        h.Trace(std::move(tiles));
        h.Down(grip);
        h.Move(target);
        h.Up();
    }
    void QueueMoveTo(eng::Vec2 pixel) {
        h.engine.QueueEvent({plat::InputEvent::Type::PointerMove, 0, pixel.x, pixel.y});
        h.Step();
    }
};

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(DrawBoard, AFourTileStrokeIsHeldMovesWithTheFingerSinksInAboutAFifthOfASecondTimesTwoAndScoresTen) {
    Board b;
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "0");
    b.h.Tap("CutCubes");  // no scattered cube in the way
    b.h.Down("(1, 1)");
    EXPECT_TRUE(b.dcm().drawin);
    b.h.Move("(2, 1)");
    b.h.Move("(2, 2)");
    b.h.Move("(3, 2)");
    EXPECT_EQ(b.held(), 4);
    EXPECT_FALSE(b.dcm().draggin);
    b.h.Up();
    EXPECT_FALSE(b.dcm().drawin);
    EXPECT_TRUE(b.dcm().draggin);

    // The held shape follows the finger tile by tile, the pressed cube staying under it.
    b.h.Down("(1, 1)");
    ExpectNear(b.holderAt(), Vec3(0, 0, 0), "pressed on (1, 1)");
    b.h.Move("(2, 4)");
    ExpectNear(b.holderAt(), Vec3(1, 0, 3), "slid onto (2, 4)");
    EXPECT_EQ(b.held(), 4);  // sliding while holding draws nothing
    eng::SceneObject* shape = b.dcm().CubeDrawed;
    b.h.Up();

    EXPECT_EQ(b.dcm().Score, 10);
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "10");
    EXPECT_FALSE(b.dcm().draggin);
    EXPECT_NE(b.dcm().CubeDrawed, shape);  // a fresh holder for the next shape
    EXPECT_EQ(b.held(), 0);
    for (eng::SceneObject* cube : shape->children())
        EXPECT_EQ(cube->GetComponentInChildren<eng::MeshRenderer>()->color, b.dcm().mat);
    EXPECT_EQ(b.dcm().CubesOnBoard.size(), 6u + 4u);
    for (eng::SceneObject* child : b.dcm().gameObject().children())
        EXPECT_FALSE(child->GetComponent<DrawTile>()->drawed) << child->name;

    // The drop sank for 12 frames (0.4 s at 30 a second) and rests one unit down.
    int frames = 1;
    while (shape->transform.position().y > DrawRules::kSunkY + 1e-4f && frames < 60) {
        b.h.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 12);
    ExpectNear(shape->transform.position(), Vec3(1, -1, 3), "sunk");
    b.h.Step();
    EXPECT_EQ(b.dcm().yy, 0.0f);
    EXPECT_EQ(b.dcm().sinking(), 0);
}

TEST(DrawBoard, TwoTwoCubeShapesScoreThreeThenSix) {
    Board b;
    b.h.Tap("CutCubes");
    b.DrawAndDrop({"(0, 0)", "(1, 0)"}, "(0, 0)");
    EXPECT_EQ(b.dcm().Score, 3);
    EXPECT_EQ(b.dcm().ScoreAdd, 2);
    b.DrawAndDrop({"(4, 5)", "(4, 6)"}, "(2, 0)");
    EXPECT_EQ(b.dcm().Score, 6);
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "6");
}

TEST(DrawBoard, AStrokeThatCrossesATileAgainAddsNoSecondCubeForIt) {
    Board b;
    b.h.Tap("CutCubes");
    b.h.Trace({"(1, 1)", "(2, 1)", "(1, 1)", "(1, 2)", "(2, 1)"});
    EXPECT_EQ(b.held(), 3);
    // A tile of the held shape adds nothing when the drag starts on it; a free one adds a cube.
    b.h.Down("(2, 1)");
    EXPECT_EQ(b.held(), 3);
    b.h.Up();
    EXPECT_EQ(b.dcm().Score, 6);
    b.h.Trace({"(4, 4)"});
    b.h.Down("(5, 5)");
    EXPECT_EQ(b.held(), 2);
    b.h.Up();
    EXPECT_EQ(b.dcm().Score, 6 + 3);
}

TEST(DrawBoard, ADragOffTheFloorAndTheWallsLeavesTheShapeWhereItWasAndAWallCarriesIt) {
    Board b;
    b.h.Tap("CutCubes");
    b.h.Trace({"(2, 2)", "(3, 2)"});
    b.h.Down("(2, 2)");
    b.h.Move("(4, 3)");
    const Vec3 snapped = b.holderAt();
    ExpectNear(snapped, Vec3(2, 0, 1), "on (4, 3)");
    // Below the board and its walls, under no control: the ray finds nothing.
    b.QueueMoveTo({270, 20});
    ExpectNear(b.holderAt(), snapped, "off the board");
    // Over the right wall the pressed cube goes to the tile beyond the edge, whole tiles only,
    // and a drop there is refused: the shape goes back to where it was taken and stays held.
    eng::SceneObject* wall = b.h.Obj("WallRight");
    const eng::Vec2 over = *eng::ScreenPointOf(*wall);
    b.QueueMoveTo(over);
    EXPECT_EQ(b.holderAt().x + 2, 6.0f);
    EXPECT_EQ(b.holderAt().y, 0.0f);
    EXPECT_EQ(b.holderAt().z, std::round(b.holderAt().z));
    b.h.Up();
    b.h.StepSeconds(1);
    EXPECT_EQ(b.dcm().Score, 0);
    EXPECT_TRUE(b.dcm().draggin);
    ExpectNear(b.holderAt(), Vec3(0, 0, 0), "back where it was taken");
}

TEST(DrawBoard, CutCubesRemovesTheScatteredCubesAndRestartBuildsAFreshBoard) {
    Board b;
    std::vector<eng::SceneObject*> scattered = b.dcm().CubesToCut;
    ASSERT_EQ(scattered.size(), 6u);
    for (eng::SceneObject* c : scattered) EXPECT_TRUE(c->activeSelf()) << c->name;
    b.h.Tap("CutCubes");
    for (eng::SceneObject* c : scattered) EXPECT_FALSE(c->activeSelf()) << c->name;
    EXPECT_TRUE(b.dcm().CubesToCut.empty());
    EXPECT_FALSE(b.dcm().drawin);

    b.DrawAndDrop({"(0, 0)", "(0, 1)", "(1, 1)"}, "(0, 0)");
    EXPECT_EQ(b.dcm().Score, 6);
    b.h.Tap("Restart");
    b.h.Step();
    EXPECT_EQ(b.h.engine.activeSceneName(), "DrawBoard");
    EXPECT_EQ(b.dcm().Score, 0);
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "0");
    EXPECT_EQ(b.dcm().CubesToCut.size(), 6u);
    EXPECT_EQ(b.dcm().CubesOnBoard.size(), 6u);
}

TEST(DrawBoard, TheDrawingOnlyBoardDrawsEveryTileTheTouchEntersAndNeverHoldsOrScores) {
    Board b("DrawBoardBlockCut");
    EXPECT_TRUE(b.dcm().blockCut);
    EXPECT_EQ(b.h.Obj("EndRound"), nullptr);
    EXPECT_EQ(b.h.Obj("RoundOver"), nullptr);
    b.h.Trace({"(0, 0)", "(1, 0)", "(2, 0)"});
    EXPECT_TRUE(b.dcm().drawin);  // no release ends the stroke
    EXPECT_FALSE(b.dcm().draggin);
    b.h.Trace({"(0, 3)", "(1, 3)"});
    b.h.Tap("CutCubes");
    EXPECT_FALSE(b.dcm().drawin);
    EXPECT_EQ(b.held(), 5);
    b.h.Trace({"(4, 4)", "(4, 5)"});
    EXPECT_EQ(b.held(), 7);
    EXPECT_EQ(b.dcm().Score, 0);
    EXPECT_EQ(b.dcm().CubesOnBoard.size(), 6u);

    // Its mode control leads to the placing board and back.
    b.h.Tap("SwitchMode");
    b.h.Step();
    EXPECT_EQ(b.h.engine.activeSceneName(), "DrawBoard");
    EXPECT_FALSE(b.dcm().blockCut);
    b.h.Tap("SwitchMode");
    b.h.Step();
    EXPECT_EQ(b.h.engine.activeSceneName(), "DrawBoardBlockCut");
}

// Where the board takes a dropped shape and where it refuses it. A refused drop scores
// nothing, adds nothing to the board, slides the shape back to where it was taken with a
// shake and a sound, and leaves it held for another try.
std::string TileName(DrawRules::Cell c) { return "(" + std::to_string(c.c) + ", " + std::to_string(c.r) + ")"; }

TEST(DrawBoard, ADropOnFreeTilesScoresAndOneOffTheBoardOrOnATakenTileIsRefusedAndReturns) {
    enum class Onto { FreeTiles, HalfOff, GreyCube, AnotherShape };
    const struct {
        const char* what;
        Onto onto;
    } drops[] = {{"on free tiles", Onto::FreeTiles},
                 {"half off the board", Onto::HalfOff},
                 {"onto a grey cube", Onto::GreyCube},
                 {"onto another shape", Onto::AnotherShape}};
    for (const auto& d : drops) {
        eng::Mixer mixer;  // outlives the board's sounds
        Board b;
        b.h.Comp<eng::SoundSource>("refuseSound")->mixer = &mixer;
        const std::vector<DrawRules::Cell> grey = b.dcm().TakenCells();
        auto isFree = [&](DrawRules::Cell c) { return std::find(grey.begin(), grey.end(), c) == grey.end(); };
        // Two free tiles side by side in a column away from the board's right edge, and one more
        // free tile elsewhere for another shape.
        DrawRules::Cell a{}, other{};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 4; ++c)
                if (isFree({c, r}) && isFree({c + 1, r}) && a == DrawRules::Cell{}) a = {c, r};
        for (int r = 7; r >= 0; --r)
            for (int c = 0; c < 6; ++c)
                if (isFree({c, r}) && r != a.r && other == DrawRules::Cell{}) other = {c, r};
        int scoreBefore = 0;
        DrawRules::Cell target = a;
        switch (d.onto) {
            case Onto::FreeTiles: target = {a.c + 1, a.r}; break;    // the shape moves one tile right
            case Onto::HalfOff: target = {5, a.r}; break;            // its second cube beyond the edge
            case Onto::GreyCube: target = grey.front(); break;
            case Onto::AnotherShape:
                b.DrawAndDrop({TileName(other)}, TileName(other));
                b.h.StepSeconds(0.5);
                scoreBefore = 1;
                target = other;
                break;
        }
        const std::size_t placed = b.dcm().CubesOnBoard.size();
        b.h.Trace({TileName(a), TileName({a.c + 1, a.r})});
        eng::SceneObject* shape = b.dcm().CubeDrawed;
        const Vec3 taken = b.holderAt();
        b.h.Down(TileName(a));
        b.h.Move(TileName(target));
        const bool fits = d.onto == Onto::FreeTiles;
        // While held, the tile under the pressed cube shows what a drop there would do.
        if (target.c < 6) {
            auto* slab = b.h.Obj(TileName(target))->GetComponentInChildren<eng::MeshRenderer>();
            EXPECT_EQ(slab->color, fits ? b.dcm().fitTint : b.dcm().refuseTint) << d.what;
        }
        b.h.Up();
        if (fits) {
            EXPECT_EQ(b.dcm().Score, scoreBefore + 3) << d.what;
            EXPECT_EQ(b.dcm().CubesOnBoard.size(), placed + 2) << d.what;
            for (eng::SceneObject* cube : shape->children()) {
                const Vec3 at = cube->transform.position();
                EXPECT_EQ(at.x, std::round(at.x)) << d.what << ": whole tiles";
                EXPECT_EQ(at.z, std::round(at.z)) << d.what << ": whole tiles";
            }
            continue;
        }
        EXPECT_TRUE(b.dcm().returning()) << d.what;
        EXPECT_TRUE(b.h.Comp<eng::SoundSource>("refuseSound")->IsPlaying()) << d.what;
        float widest = 0;
        b.h.StepUntil([&] {
            widest = std::max(widest, std::abs(b.holderAt().x - taken.x));
            return !b.dcm().returning();
        }, 2);
        EXPECT_GT(widest, 0.05f) << d.what << ": it shook";
        ExpectNear(b.holderAt(), taken, std::string(d.what) + ": back where it was taken");
        EXPECT_EQ(b.dcm().Score, scoreBefore) << d.what;
        EXPECT_EQ(b.dcm().CubesOnBoard.size(), placed) << d.what;
        EXPECT_TRUE(b.dcm().draggin) << d.what << ": still held";
        EXPECT_EQ(b.dcm().CubeDrawed, shape) << d.what;
        // Back where it was drawn the shape fits again, and the tiles drop their tint once it is down.
        b.h.Down(TileName(a));
        b.h.Up();
        EXPECT_EQ(b.dcm().Score, scoreBefore + 3) << d.what;
        auto* slab = b.h.Obj(TileName(a))->GetComponentInChildren<eng::MeshRenderer>();
        EXPECT_NE(slab->color, b.dcm().fitTint) << d.what;
    }
}

// The round's end: by the control or by the last free tile filled. The best is kept under
// its own key and only grows.
TEST(DrawBoard, ARoundEndsByItsControlOrAFullBoardAndKeepsTheBest) {
    {
        SceneHarness h("DrawBoard", 1, {{PrefKeys::HighScoreD, 5}});
        h.Step();
        auto& dcm = *h.Comp<DrawCubeManager>("DrawCubeManager");
        h.Tap("CutCubes");
        h.Trace({"(0, 0)", "(1, 0)"});
        h.Down("(0, 0)");
        h.Up();
        EXPECT_FALSE(h.Obj("RoundOver")->activeSelf());
        h.Tap("EndRound");
        EXPECT_TRUE(dcm.roundOver);
        EXPECT_TRUE(h.Obj("RoundOver")->activeSelf());
        EXPECT_EQ(h.TextOf("roundScoreTxt"), "SCORE\n3");
        EXPECT_EQ(h.TextOf("roundBestTxt"), "BEST\n5");
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScoreD), 5);
        // The board under the card takes no more strokes.
        h.Trace({"(3, 3)"});
        EXPECT_EQ(static_cast<int>(dcm.CubeDrawed->children().size()), 0);
        h.Tap("PlayAgain");
        h.Step();
        EXPECT_FALSE(h.Comp<DrawCubeManager>("DrawCubeManager")->roundOver);
    }
    {
        SceneHarness h("DrawBoard", 1, {{PrefKeys::HighScoreD, 5}});
        h.Step();
        h.Tap("CutCubes");
        // Row by row, each stroke one row of six: the eighth fills the board.
        for (int r = 0; r < 8; ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < 6; ++c) row.push_back(TileName({c, r}));
            h.Trace(row);
            h.Down(row.front());
            h.Up();
        }
        EXPECT_TRUE(h.Comp<DrawCubeManager>("DrawCubeManager")->roundOver);
        EXPECT_EQ(h.TextOf("roundScoreTxt"), "SCORE\n168");
        EXPECT_EQ(h.TextOf("roundBestTxt"), "NEW BEST!");
        EXPECT_EQ(h.prefs.GetInt(PrefKeys::HighScoreD), 168);
    }
}

}  // namespace
