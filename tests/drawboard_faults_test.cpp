// Where the board's plain reading goes wrong, it does the sound thing instead: shapes dropped
// in quick succession each sink all the way, a scatter with more cubes than free tiles stops
// with one warning, and a tap on a control is never read as a touch on the board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/drawboard/DrawCubeManager.h"
#include "game/drawboard/DrawRules.h"
#include "support/SceneHarness.h"

namespace {

DrawCubeManager& Dcm(SceneHarness& h) { return *h.Comp<DrawCubeManager>("DrawCubeManager"); }

TEST(DrawBoardFaults, ShapesDroppedWithinTheSinkingTimeEachSinkAllTheWay) {
    SceneHarness h("DrawBoard");
    h.Step();
    std::vector<eng::SceneObject*> shapes;
    for (const char* tile : {"(0, 0)", "(3, 3)", "(5, 1)"}) {
        h.Trace({tile});
        shapes.push_back(Dcm(h).CubeDrawed);
        h.Down(tile);
        h.Up();
    }
    EXPECT_EQ(Dcm(h).sinking(), 3);
    h.StepSeconds(1.0);
    for (eng::SceneObject* s : shapes) EXPECT_FLOAT_EQ(s->transform.position().y, DrawRules::kSunkY) << s->id();
    EXPECT_EQ(Dcm(h).sinking(), 0);
    EXPECT_EQ(Dcm(h).yy, 0.0f);
    EXPECT_EQ(Dcm(h).Score, 3);
}

// A board with more initial cubes than free tiles.
void BuildShortBoard(eng::Scene& s) {
    eng::SceneObject* board = s.CreateObject("DrawCubeManager");
    auto* dcm = board->AddComponent<DrawCubeManager>();
    for (int i = 0; i < 2; ++i) {
        eng::SceneObject* tile = s.CreateObject("tile" + std::to_string(i), board);
        tile->transform.localPosition = eng::Vec3(static_cast<float>(i), 0, 2);
        dcm->Tiles.push_back(&tile->transform);
    }
    for (int i = 0; i < 4; ++i) {
        eng::SceneObject* cube = s.CreateObject("cube" + std::to_string(i));
        cube->SetActive(false);
        dcm->CubesOnBoard.push_back(cube);
    }
}

TEST(DrawBoardFaults, MoreInitialCubesThanFreeTilesFillTheTilesAndWarnOnce) {
    SceneHarness h("DrawBoard");
    h.engine.RegisterScene("ShortBoard", BuildShortBoard);
    LogCapture log;
    ASSERT_TRUE(h.engine.LoadSceneNow("ShortBoard"));
    h.Step(2);
    DrawCubeManager& dcm = Dcm(h);
    int active = 0;
    std::vector<float> xs;
    for (eng::SceneObject* cube : dcm.CubesOnBoard)
        if (cube->activeSelf()) {
            ++active;
            xs.push_back(cube->transform.position().x);
        }
    EXPECT_EQ(active, 2);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NE(xs[0], xs[1]);
    EXPECT_TRUE(dcm.Tiles.empty());
    EXPECT_EQ(log.Count("DrawBoard: 4 initial cubes but only 2 free tiles; 2 stay off the board"), 1);
}

TEST(DrawBoardFaults, ATapOnAControlIsNeverATouchOnTheBoard) {
    SceneHarness h("DrawBoard");
    h.Step();
    // Idle: a tap on a control starts no stroke and holds nothing.
    eng::SceneObject* holder = Dcm(h).CubeDrawed;
    h.Tap("CutCubes");
    EXPECT_FALSE(Dcm(h).draggin);
    EXPECT_FALSE(Dcm(h).drawin);
    EXPECT_EQ(Dcm(h).CubeDrawed, holder);
    // DrawDone holds the empty shape; the next touch is the drag, and pressed on a free tile
    // it adds that tile's cube.
    Dcm(h).DrawDone();
    h.Down("(1, 1)");
    h.Up();
    EXPECT_FALSE(Dcm(h).draggin);
    EXPECT_EQ(Dcm(h).Score, 1);

    // Holding a drawn shape, taps on the controls leave it held where it was.
    h.Trace({"(2, 2)", "(2, 3)"});
    holder = Dcm(h).CubeDrawed;
    h.Tap("CutCubes");
    EXPECT_TRUE(Dcm(h).draggin);
    EXPECT_EQ(Dcm(h).CubeDrawed, holder);
    EXPECT_EQ(Dcm(h).Score, 1);
    h.Down("(2, 2)");
    h.Up();
    EXPECT_EQ(Dcm(h).Score, 1 + 3);
}

}  // namespace
