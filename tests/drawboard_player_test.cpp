// The drawing board among the other games: the block puzzle's home card opens it without
// overlapping its neighbours on any screen shape, the back key and the home control lead back,
// and its autoplayer plays both boards through the touch path without a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/common/PrefKeys.h"
#include "game/stackrise/StackriseKeys.h"
#include "game/drawboard/DrawBoardPlayer.h"
#include "game/drawboard/DrawCubeManager.h"
#include "support/SceneHarness.h"

namespace {

// Each test builds a fresh scene in a SceneHarness, drives it by taps, the back key or an
// eng::Player, and reads the outcome from the engine and the scene's objects. The layout test
// compares screen rectangles after two steps at a given screen size. The player test runs the
// engine frame by frame, gathers what the player reports through its callbacks and judges it once
// the loop has ended.
const std::vector<std::pair<std::string, int>> kReturning = {{PrefKeys::HighScoreSt, 10}, {PrefKeys::Stage, 1}};

// Two rectangles are apart if, on either axis, one ends at or before the start of the other. A
// shared edge passes: x 0 with width 10 against x 10 gives 10 <= 10.
bool Apart(const eng::Rect& a, const eng::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

TEST(DrawBoardWay, TheHomeCardOpensTheBoardClearOfEveryOtherControlAtEachScreenShape) {
    struct Screen {
        int w, h;
    };
    for (const Screen& size : {Screen{540, 960}, Screen{1080, 2400}, Screen{768, 1024}, Screen{960, 540}}) {
        SceneHarness h("Stackrise", 1, kReturning);
        h.engine.input().screenWidth = size.w;
        h.engine.input().screenHeight = size.h;
        h.Step(2);
        eng::SceneObject* card = h.Obj("DrawBoard");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->activeInHierarchy());
        const eng::Rect mine = card->GetComponent<eng::RectTransform>()->screenRect;
        EXPECT_GE(mine.x, 0.0f);
        EXPECT_LE(mine.y + mine.h, static_cast<float>(size.h));
        for (eng::SceneObject* o : h.Obj("homeUI")->children()) {
            if (o == card || !o->activeSelf()) continue;
            auto* rt = o->GetComponent<eng::RectTransform>();
            // Differing anchors stretch a rectangle with its parent, so it may well cover the
            // card; only controls held at a single anchor point are compared.
            if (!rt || rt->anchorMax != rt->anchorMin) continue;  // full-screen panels
            EXPECT_TRUE(Apart(mine, rt->screenRect)) << o->name << " at " << size.w << " x " << size.h;
        }
        if (size.w != 540) continue;
        h.Tap("DrawBoard");
        EXPECT_TRUE(h.StepUntil([&] { return h.engine.activeSceneName() == "DrawBoard"; }, 0.5));
    }
}

TEST(DrawBoardWay, TheBackKeyAndTheHomeControlLeadToTheBlockPuzzle) {
    for (const bool back : {true, false}) {
        SceneHarness h("DrawBoard");
        h.Step();
        if (back) h.Back();
        else h.Tap("Home");
        h.Step();
        EXPECT_EQ(h.engine.activeSceneName(), "Stackrise") << (back ? "back key" : "home control");
    }
}

TEST(DrawBoardPlayer, PlaysBothBoardsThroughTheTouchPathWithoutAFault) {
    for (const char* scene : {"DrawBoard", "DrawBoardBlockCut"}) {
        SceneHarness h(scene, 5);
        auto entry = h.engine.PlayerFor(scene);
        ASSERT_NE(entry, nullptr) << scene;
        eng::PlayerOptions po;
        po.seed = 5;
        std::unique_ptr<eng::Player> player = entry->make(h.engine, po);
        std::vector<std::string> faults, lines;
        player->onFault = [&](const std::string& f) { faults.push_back(f); };
        player->onGameEnd = [&](const std::string& l) { lines.push_back(l); };
        int maxScore = 0;
        // The frame cap turns a player that stalls into a failed game count below instead of an
        // endless loop.
        for (int frame = 0; frame < 1500 && player->gamesPlayed() < 3; ++frame) {
            player->BeforeFrame();
            h.engine.StepFrame();
            if (auto* dcm = h.Comp<DrawCubeManager>("DrawCubeManager")) maxScore = std::max(maxScore, dcm->Score);
        }
        EXPECT_EQ(player->gamesPlayed(), 3) << scene;
        for (const std::string& f : faults) ADD_FAILURE() << scene << ": " << f;
        ASSERT_FALSE(lines.empty());
        const bool drawOnly = std::string(scene) == "DrawBoardBlockCut";
        EXPECT_NE(lines.front().find(drawOnly ? " mode=draw " : " mode=place "), std::string::npos) << lines.front();
        // A game is its eight shapes, or fewer when a held shape fits nowhere and ends the round.
        const std::size_t at = lines.front().find(" shapes=");
        ASSERT_NE(at, std::string::npos) << lines.front();
        // The text searched for is 8 characters long, so at + 8 is the first digit, and stoi stops
        // where the number ends.
        const int shapes = std::stoi(lines.front().substr(at + 8));
        if (drawOnly) EXPECT_EQ(shapes, 8) << lines.front();
        else EXPECT_TRUE(shapes >= 1 && shapes <= 8) << lines.front();
        if (drawOnly) {
            EXPECT_EQ(maxScore, 0);
        } else {
            // This bounds the best score seen over the three games. Eight one-cube shapes reach 8,
            // and a two-cube and a three-cube shape already pass it with 3 + 6 = 9.
            EXPECT_GE(maxScore, 8);
        }
    }
}

}  // namespace
