// The drawing board as a player meets it, driven headless through the real touch path: a
// stroke over tiles draws a shape, the next touch drags it (snapping to the tile under the
// finger, or following it along a wall), the release drops it, it sinks in and scores. Also
// the controls, the drawing-only mode, and the board's sound answers where the plain reading
// would freeze a shape, crash on a short tile list or read a tap on a control as a drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/ScreenPoint.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawboard/DrawCubeManager.h"
#include "game/drawboard/DrawRules.h"
#include "game/drawboard/DrawTile.h"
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

TEST(DrawBoard, AFourTileStrokeIsHeldSnapsWithItsShiftSinksInAboutAFifthOfASecondTimesTwoAndScoresTen) {
    Board b;
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "0");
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

    // The held shape follows the finger tile by tile, shifted 0.51 along the board.
    b.h.Down("(1, 1)");
    ExpectNear(b.holderAt(), Vec3(1, 0, 1.51f), "pressed on (1, 1)");
    b.h.Move("(2, 4)");
    ExpectNear(b.holderAt(), Vec3(2, 0, 4.51f), "slid onto (2, 4)");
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
    ExpectNear(shape->transform.position(), Vec3(2, -1, 4.51f), "sunk");
    b.h.Step();
    EXPECT_EQ(b.dcm().yy, 0.0f);
    EXPECT_EQ(b.dcm().sinking(), 0);
}

TEST(DrawBoard, TwoTwoCubeShapesScoreThreeThenSix) {
    Board b;
    b.DrawAndDrop({"(0, 0)", "(1, 0)"}, "(0, 0)");
    EXPECT_EQ(b.dcm().Score, 3);
    EXPECT_EQ(b.dcm().ScoreAdd, 2);
    b.DrawAndDrop({"(4, 5)", "(4, 6)"}, "(1, 0)");
    EXPECT_EQ(b.dcm().Score, 6);
    EXPECT_EQ(b.h.TextOf("scoreTxtt"), "6");
}

TEST(DrawBoard, AStrokeThatCrossesATileAgainAddsNoSecondCubeForIt) {
    Board b;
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
    b.h.Trace({"(2, 2)", "(3, 2)"});
    b.h.Down("(2, 2)");
    b.h.Move("(4, 3)");
    const Vec3 snapped = b.holderAt();
    ExpectNear(snapped, Vec3(4, 0, 3.51f), "on (4, 3)");
    // Below the board and its walls, under no control: the ray finds nothing.
    b.QueueMoveTo({270, 20});
    ExpectNear(b.holderAt(), snapped, "off the board");
    // Over the right wall the shape goes to the hit point itself.
    eng::SceneObject* wall = b.h.Obj("WallRight");
    const eng::Vec2 over = *eng::ScreenPointOf(*wall);
    b.QueueMoveTo(over);
    EXPECT_NEAR(b.holderAt().x, wall->transform.position().x, 0.35f);
    EXPECT_EQ(b.holderAt().y, 0.0f);
    EXPECT_NEAR(b.holderAt().z, wall->transform.position().z, 0.3f);
    b.h.Up();
    EXPECT_EQ(b.dcm().Score, 3);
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
    EXPECT_EQ(b.h.Obj("DrawDone"), nullptr);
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

}  // namespace
